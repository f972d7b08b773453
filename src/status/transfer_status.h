// Row 25 during a binary transfer: the file's name, the bytes so far of the total and the
// speed, in the status colours, in place of the usual status line.
#pragma once

#include <cstdint>
#include <string_view>

namespace status {

// From the middle of other output: the window, colours and cursor stay as they were.
void DrawTransferStatus(std::string_view name, uint32_t done, uint32_t total,
                        uint32_t bitsPerSecond);

}  // namespace status
