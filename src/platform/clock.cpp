// Placeholder.
#include "platform/clock.h"
namespace pc {
void UseVirtualClock(bool) {}
bool VirtualClockOn() { return false; }
uint64_t NowUs() { return 0; }
void Delay(uint32_t) {}
void DelayUs(uint32_t) {}
DateTime GetDateTime() { return {}; }
void SetDateTime(const DateTime&) {}
}  // namespace pc
