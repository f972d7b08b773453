// The control characters and the few printable codes that the virtual PC, the TNC and the
// program send, receive, read from the keyboard and write, named once for all of them.
#pragma once

#include <cstdint>

namespace ascii {

constexpr uint8_t kBel = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;     // also the Enter key
constexpr uint8_t kXon = 17;    // DC1: the other side may send again
constexpr uint8_t kXoff = 19;   // DC3: the other side must stop sending
constexpr uint8_t kCtrlZ = 26;  // the end of a DOS text file
constexpr uint8_t kEscape = 27;
constexpr uint8_t kBlank = 32;
constexpr uint8_t kFirstPrintable = kBlank;
constexpr uint8_t kDel = 127;

}  // namespace ascii
