// ALT-P: the line settings and the two paths, one field after the other.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace config {

void PortParameterDialog();
core::Text NumberToText(uint16_t value);
uint16_t TextToNumber(const core::Text& text);

}  // namespace config
