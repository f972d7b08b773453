// The PC speaker: tones recorded with their times, and the host terminal's bell, rung
// once per sound however many tones it is made of.
#include "platform/speaker.h"

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/machine_internal.h"
#include "platform/screen_internal.h"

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
};

Speaker speaker;

void EndTone() {
  if (!speaker.toneOn) return;
  speaker.log.back().endUs = NowUs();
  speaker.toneOn = false;
}

}  // namespace

namespace internal {

void ResetSpeaker() {
  speaker = Speaker{};
}

void RingHostBell() {
  const uint64_t now = NowUs();
  if (!speaker.heardAny || now - speaker.lastSoundUs > kOneSoundGapUs) ++speaker.bellsRung;
  NoteHostSound();
}

void NoteHostSound() {
  speaker.lastSoundUs = NowUs();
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
  EndTone();
  const uint64_t now = NowUs();
  speaker.log.push_back({hz, now, now});
  speaker.toneOn = true;
  internal::RingHostBell();
}

void NoSound() {
  ServiceMachine();
  if (speaker.toneOn) internal::NoteHostSound();
  EndTone();
}

const std::vector<ToneRecord>& SpeakerLog() {
  return speaker.log;
}

void ClearSpeakerLog() {
  speaker.log.clear();
  speaker.toneOn = false;
}

}  // namespace pc
