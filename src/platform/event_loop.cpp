// Placeholder.
#include "platform/event_loop.h"
namespace pc {
void WatchDescriptor(int, void (*)()) {}
void UnwatchDescriptor(int) {}
void AddIdleTask(void (*)()) {}
void WaitForEvent(uint64_t) {}
}  // namespace pc
