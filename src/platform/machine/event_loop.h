// The machine's one wait: every wait of the program (a key asked for, Delay, Idle, a child
// program) comes here, so that every wait services every device and host descriptor.
#pragma once

#include <cstdint>

namespace pc {

// A wait's limit that is no limit: it ends at the next event, however far off.
constexpr uint64_t kUntilEvent = UINT64_MAX;

// Host descriptors besides the lines' (the keyboard's tty), polled in every wait; the
// callback runs when the descriptor is readable.
void WatchDescriptor(int fd, void (*onReadable)());
void UnwatchDescriptor(int fd);

// Work for the moments when the program goes idle (the renderer's redraw).
void AddIdleTask(void (*task)());

// The program has nothing to do: services the devices, runs the idle tasks and the test's
// idle hook, and waits at most maxWaitUs for the next event (a readable descriptor, a
// device's next timed event, a timer asked for with WakeAt, an interrupt, the host terminal's next
// redraw or lone Esc). It returns as soon as anything happened. Timers that fall due within
// a small slack of each other are served by one wake-up.
// While a test's idle hook plays the outside world (which may act at any moment and wakes
// no descriptor), a wait until an event rests a small step at most. Under the virtual clock
// the wait moves virtual time on instead of sleeping, to the next timed event.
void WaitForEvent(uint64_t maxWaitUs);

}  // namespace pc
