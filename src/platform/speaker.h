// The PC speaker: a tone on at a frequency, and off, and a sound of timed steps that plays
// on by itself (the timer channel gated on and off by the timer's own interrupt, as a
// BIOS beep is) while the program goes on. Recorded for tests; on the host terminal a
// sound rings the terminal's bell once, not once per tone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

void Sound(uint16_t hz);
void NoSound();

// Plays the steps one after the other from now on and returns at once. A Sound, NoSound
// or PlaySound called before the steps are over cuts off what is left of them.
struct SoundStep {
  uint16_t hz = 0;
  uint16_t ms = 0;
};
void PlaySound(const SoundStep* steps, size_t count);

struct ToneRecord {
  uint16_t hz = 0;
  uint64_t startUs = 0;
  uint64_t endUs = 0;
};
// The tones sounded so far; the steps of a sound that plays on are in it with the times
// they will sound at.
const std::vector<ToneRecord>& SpeakerLog();
void ClearSpeakerLog();

}  // namespace pc
