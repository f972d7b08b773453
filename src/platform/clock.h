// The virtual PC's clocks: a monotonic time for delays and line timing, and the date and
// time of day. Under the virtual clock (tests) time moves only when the program waits or
// touches a device, so delays and the pacing of a slow line cost no wall time.
#pragma once

#include <cstdint>

namespace pc {

void UseVirtualClock(bool on);
bool VirtualClockOn();

// Monotonic time in microseconds since the machine was reset.
uint64_t NowUs();

// Waits, servicing the devices (and taking interrupts) all the while.
void Delay(uint32_t ms);
void DelayUs(uint32_t us);

// A timer that something asked for: no wait of the machine goes on past atUs (NowUs time),
// so work that falls due then (a buffer to flush) is done although nothing else happens.
// Each request is served once. An idle machine wakes for nothing else but a key, a received
// byte, a signal and the devices' own timed events.
void WakeAt(uint64_t atUs);

struct DateTime {
  int year = 0;    // four digits
  int month = 0;   // 1..12
  int day = 0;     // 1..31
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
};

// The host's local date and time; under the virtual clock the time set by SetDateTime
// plus the virtual time that has passed since.
DateTime GetDateTime();
void SetDateTime(const DateTime& now);

}  // namespace pc
