// Placeholder.
#include "platform/speaker.h"
namespace pc {
namespace { std::vector<ToneRecord> log; }
void Sound(uint16_t) {}
void NoSound() {}
const std::vector<ToneRecord>& SpeakerLog() { return log; }
void ClearSpeakerLog() {}
}  // namespace pc
