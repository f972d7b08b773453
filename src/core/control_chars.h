// The control characters the program sends, receives and writes, named once.
#pragma once

#include <cstdint>

namespace core {

constexpr uint8_t kBel = 7;
constexpr uint8_t kLf = 10;
constexpr uint8_t kCr = 13;
constexpr uint8_t kXon = 17;   // DC1: the other side may send again
constexpr uint8_t kXoff = 19;  // DC3: the other side must stop sending
constexpr uint8_t kDel = 127;

}  // namespace core
