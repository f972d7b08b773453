// Texts made from the PC clock: the TNC clock command and the time-and-date text.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace ops {

core::Text AppendNumber(const core::Text& prefix, uint16_t number);
core::Text BuildDayCommand();
core::Text BuildDateTimeText();

}  // namespace ops
