// The scan codes of the extended keys that give the program's commands (ALT letters,
// Shift-F1 to F3), as the PC keyboard delivers them after the code 0.
#pragma once

#include <cstdint>

namespace app {

constexpr uint8_t kAltE = 18;
constexpr uint8_t kAltR = 19;
constexpr uint8_t kAltT = 20;
constexpr uint8_t kAltY = 21;
constexpr uint8_t kAltU = 22;
constexpr uint8_t kAltI = 23;
constexpr uint8_t kAltP = 25;
constexpr uint8_t kAltS = 31;
constexpr uint8_t kAltD = 32;
constexpr uint8_t kAltF = 33;
constexpr uint8_t kAltH = 35;
constexpr uint8_t kAltK = 37;
constexpr uint8_t kAltL = 38;
constexpr uint8_t kAltX = 45;  // ends the program
constexpr uint8_t kAltC = 46;
constexpr uint8_t kAltB = 48;
constexpr uint8_t kAltN = 49;
constexpr uint8_t kAltM = 50;
constexpr uint8_t kShiftF1 = 84;
constexpr uint8_t kShiftF2 = 85;
constexpr uint8_t kShiftF3 = 86;

}  // namespace app
