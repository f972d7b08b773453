// Keys that belong to the host terminal's view of the screen, never to the program: the
// key decoder gives each as 0 and one of these codes, which no PC keyboard sends, and the
// host takes them out of what it types before the keyboard buffer sees them.
#pragma once

#include <cstdint>

namespace pc {

constexpr uint8_t kHostKeyPageBack = 0xF0;     // Shift-PgUp, Alt-PgUp
constexpr uint8_t kHostKeyPageForward = 0xF1;  // Shift-PgDn, Alt-PgDn
constexpr uint8_t kHostKeyRowBack = 0xF2;      // Shift-Up, Alt-Up
constexpr uint8_t kHostKeyRowForward = 0xF3;   // Shift-Down, Alt-Down
constexpr uint8_t kHostKeyOldest = 0xF4;       // Shift-Home, Alt-Home
constexpr uint8_t kHostKeyLive = 0xF5;         // Shift-End, Alt-End
constexpr uint8_t kHostKeySearch = 0xF6;       // Alt-/

// Not a key of the host's view: a character the host terminal typed that CP437 lacks. The
// keyboard gives its short beep for it instead of a key, as a PC does for a key it cannot take.
constexpr uint8_t kKeyWithoutCharacter = 0xF7;

constexpr bool IsHostKey(uint8_t scanCode) {
  return scanCode >= kHostKeyPageBack && scanCode <= kHostKeySearch;
}

}  // namespace pc
