// ALT-P: the line settings and the two paths, one field after the other.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace config {

void PortParameterDialog();
core::Text NumberToText(uint16_t value);
// The number a text denotes, in full; 0 for a text that is no number.
int64_t TextToValue(const core::Text& text);
// The same taken as a 16-bit word.
uint16_t TextToNumber(const core::Text& text);

}  // namespace config
