// Joins between the virtual PC's console, keyboard, speaker, renderer and host terminal:
// the reset of each (called by the machine's reset), what the renderer reads without
// servicing the machine, and the host bell that the console's and the speaker's sounds
// ring.
#pragma once

#include <cstdint>

namespace pc::internal {

// Back to power-on: cells blank in 07h, mode 3, whole-screen window, cursor at the top
// left and visible, line input's recall buffer empty; keyboard buffer empty; speaker log
// empty.
void ResetConsole();
void ResetLineInput();
void ResetKeyboard();
void ResetSpeaker();

// The cell memory, and the cursor's row as an absolute 0-based row of the 80x25 screen.
const uint8_t* ScreenCells();
int CursorRow();
bool CursorShown();

// How long a wait may rest at most, in real microseconds: longestUs, or less when the host
// terminal has timed work due sooner (a redraw held back during a burst, a lone ESC to give
// out, the end of a quit's grace). Every wait under the real clock keeps to it.
uint64_t HostWaitUs(uint64_t longestUs);

// A sound for the host terminal's bell. Sounds closer together than a short gap ring it
// once, so a sequence of tones is one ring. HostBellsRung counts the rings since reset;
// the renderer rings the terminal's bell when it has grown.
void RingHostBell();
void NoteHostSound();  // a tone is sounding or just ended: it belongs to the same ring
uint64_t HostBellsRung();

}  // namespace pc::internal
