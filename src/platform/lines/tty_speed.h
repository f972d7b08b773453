// Any speed on a host tty, including those without a Bxxx constant, through the kernel's
// termios2 interface (BOTHER). Kept apart because its kernel header cannot share a file
// with <termios.h>.
#pragma once

#include <cstdint>

namespace pc {

// Sets input and output speed to baud; false when the kernel refuses.
bool SetTtySpeed(int fd, uint32_t baud);
// The output speed in force; false when it cannot be read.
bool GetTtySpeed(int fd, uint32_t& baud);

}  // namespace pc
