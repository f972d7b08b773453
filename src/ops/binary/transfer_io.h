// The link as a binary transfer uses it: received bytes taken one at a time with a time
// limit, bytes sent as the hardware handshake lets them through, and Esc that cancels
// either wait (ALT-X and the host's request to quit cancel it too, and the program ends
// afterwards). Other keys typed meanwhile are dropped: in transparent mode every byte typed
// would be data of the file.
#pragma once

#include <cstdint>
#include <string_view>

namespace ops {

enum class TransferWait { kByte, kTimedOut, kCancelled };

// Whether Esc has been typed (or the host asks the program to end); takes waiting keys.
bool TransferCancelTyped();
// The next received byte, waiting at most timeoutMs.
TransferWait NextTransferByte(uint8_t& b, uint32_t timeoutMs);
// Sends the bytes, unless Esc cancels, or the line holds one of them longer than heldLimitMs
// (a TNC that takes nothing more).
enum class TransferSend { kSent, kCancelled, kHeld };
TransferSend SendTransferBytes(std::string_view bytes, uint32_t heldLimitMs);
// Lets ms pass with the line serviced and the received bytes left where they are; false
// when Esc cancelled meanwhile.
bool TransferPause(uint32_t ms);

}  // namespace ops
