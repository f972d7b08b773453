// The TNC's transparent mode for a binary transfer: every byte passes both ways as data,
// which needs a line of 8 data bits without parity and with hardware handshake (XON and
// XOFF are data then). Entered from converse mode through the command mode ("TRANS"), left
// by the escape character typed three times with the guard time around it, or by BREAK
// where the escape finds no prompt, back to converse mode ("CONV").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ops {

// Whether the line as set in ALT-P carries a file byte for byte.
bool LineCarriesBinary();
// The one line that says what to change in ALT-P.
void ExplainLineForBinary();
// The reason a received offer is refused on such a line, as the sender is told it.
constexpr std::string_view kLineRefusal = "Line not 8 bits, no parity, hardware handshake";

// Whether the TNC took the mode; the line that says so is written when it did not. From a
// key command, whose XOFF holds the TNC's output while it runs, an XON lets the prompt come.
enum class HeldOutput { kNone, kByKeyCommand };
// The TNC's PACLEN is asked on the way when paclen is given (128 where the answer is none).
bool EnterTransparentMode(HeldOutput held, uint16_t* paclen = nullptr);
void LeaveTransparentMode();
// What the other station sent while the way out ran (the TNC's prompt and its echo of
// "CONV" taken out): a new offer may be among it, and it belongs on the screen.
std::string TakeArrivedWhileLeaving();

}  // namespace ops
