// The log file: every received byte, unchanged, appended to LogDir + LogName.
#pragma once

#include <cstdint>

namespace ops {

void ToggleLog();
// Writes one received byte to the open log (callers test LogOn first).
void LogWriteByte(uint8_t b);
// The receive burst has ended (the ring is empty): buffered bytes go to the file when
// they have waited long enough.
void LogBurstEnded();

}  // namespace ops
