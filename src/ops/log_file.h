// The log file: every received byte, unchanged, appended to LogDir + LogName.
#pragma once

#include <cstdint>
#include <string_view>

namespace ops {

void ToggleLog();
// Writes one received byte to the open log (callers test LogOn first).
void LogWriteByte(uint8_t b);
// The receive burst has ended (the ring is empty): buffered bytes go to the file when
// they have waited long enough.
void LogBurstEnded();
// A line of the program's own in the open log (a file transfer is noted there, not its
// bytes); nothing while the log is off.
void LogNote(std::string_view line);

}  // namespace ops
