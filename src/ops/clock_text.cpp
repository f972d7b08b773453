// Placeholder.
#include "ops/clock_text.h"
namespace ops {
core::Text AppendNumber(const core::Text& prefix, uint16_t) { return prefix; }
core::Text BuildDayCommand() { return {}; }
core::Text BuildDateTimeText() { return {}; }
}  // namespace ops
