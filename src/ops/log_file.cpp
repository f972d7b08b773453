// Placeholder.
#include "ops/log_file.h"
namespace ops {
void ToggleLog() {}
void LogWriteByte(uint8_t) {}
void LogBurstEnded() {}
}  // namespace ops
