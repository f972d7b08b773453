// The host terminal's bell, rung by the speaker's sounds and the console's BEL (speaker.cpp).
#pragma once

#include <cstdint>

namespace pc::internal {

// A sound for the host terminal's bell. Sounds closer together than a short gap ring it
// once, so a sequence of tones is one ring. HostBellsRung counts the rings since reset;
// the renderer rings the terminal's bell when it has grown.
void RingHostBell();
void NoteHostSound();  // a tone is sounding or just ended: it belongs to the same ring
uint64_t HostBellsRung();

}  // namespace pc::internal
