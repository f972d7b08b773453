// One-line answers: Enter on an empty line keeps the current value.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace screen {

void InputLine(core::Text& text, uint8_t column);
void InputField(core::Text& text, uint8_t column, uint8_t row);

}  // namespace screen
