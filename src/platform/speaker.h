// The PC speaker: a tone on at a frequency, and off. Recorded for tests; on the host
// terminal a sound rings the terminal's bell once, not once per tone.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

void Sound(uint16_t hz);
void NoSound();

struct ToneRecord {
  uint16_t hz = 0;
  uint64_t startUs = 0;
  uint64_t endUs = 0;
};
const std::vector<ToneRecord>& SpeakerLog();
void ClearSpeakerLog();

}  // namespace pc
