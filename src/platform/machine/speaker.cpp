// The PC speaker: tones recorded with their times, sounds of timed steps that play on by
// themselves, and the host terminal's bell, rung once per sound however many tones it is
// made of.
#include "platform/speaker.h"

#include <algorithm>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/machine/host_bell.h"
#include "platform/machine/machine_internal.h"

namespace pc {

namespace {

// Tones and bells closer together than this are one sound (the two-tone bell of a
// received BEL is sixteen tones of 20 ms and then the console's bell).
constexpr uint64_t kOneSoundGapUs = 100000;

struct Speaker {
  std::vector<ToneRecord> log;
  bool toneOn = false;
  bool heardAny = false;
  uint64_t lastSoundUs = 0;
  uint64_t bellsRung = 0;
  // The log entries from here on are the steps of a sound still playing by itself.
  size_t firstPlannedTone = 0;
  uint64_t plannedEndUs = 0;
};

Speaker speaker;

void EndTone() {
  if (!speaker.toneOn) return;
  speaker.log.back().endUs = NowUs();
  speaker.toneOn = false;
}

// Cuts off the steps of a playing sound that have not sounded yet, and the one sounding.
void CutPlannedSound() {
  const uint64_t now = NowUs();
  if (speaker.plannedEndUs <= now) return;
  auto& log = speaker.log;
  while (log.size() > speaker.firstPlannedTone && log.back().startUs >= now) log.pop_back();
  if (log.size() > speaker.firstPlannedTone && log.back().endUs > now) log.back().endUs = now;
  speaker.plannedEndUs = now;
  speaker.lastSoundUs = now;
}

}  // namespace

namespace internal {

void ResetSpeaker() {
  speaker = Speaker{};
}

void RingHostBell() {
  const uint64_t now = NowUs();
  // The last sound may still be playing by itself, its end ahead of now.
  if (!speaker.heardAny || now > speaker.lastSoundUs + kOneSoundGapUs) ++speaker.bellsRung;
  NoteHostSound();
}

void NoteHostSound() {
  speaker.lastSoundUs = std::max(speaker.lastSoundUs, NowUs());
  speaker.heardAny = true;
}

uint64_t HostBellsRung() {
  return speaker.bellsRung;
}

}  // namespace internal

namespace {
const bool kResetRegistered = (internal::AddResetHook(&internal::ResetSpeaker), true);
}  // namespace

void Sound(uint16_t hz) {
  ServiceMachine();
  CutPlannedSound();
  EndTone();
  const uint64_t now = NowUs();
  speaker.log.push_back({hz, now, now});
  speaker.toneOn = true;
  internal::RingHostBell();
}

void NoSound() {
  ServiceMachine();
  CutPlannedSound();
  if (speaker.toneOn) internal::NoteHostSound();
  EndTone();
}

void PlaySound(const SoundStep* steps, size_t count) {
  NoSound();
  uint64_t at = NowUs();
  speaker.firstPlannedTone = speaker.log.size();
  for (size_t i = 0; i < count; ++i) {
    const uint64_t endUs = at + uint64_t{steps[i].ms} * 1000;
    speaker.log.push_back({steps[i].hz, at, endUs});
    at = endUs;
  }
  speaker.plannedEndUs = at;
  internal::RingHostBell();
  speaker.lastSoundUs = at;  // the steps are one sound with what follows them closely
}

const std::vector<ToneRecord>& SpeakerLog() {
  return speaker.log;
}

void ClearSpeakerLog() {
  speaker.log.clear();
  speaker.toneOn = false;
  speaker.firstPlannedTone = 0;
  speaker.plannedEndUs = 0;
}

}  // namespace pc
