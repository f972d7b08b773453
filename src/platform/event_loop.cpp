// The one wait of the machine: services the devices, runs the idle work and the test's
// hook, then sleeps in ppoll() on every line and watched descriptor until the earliest of
// the caller's limit and the devices' next timed event. Under the virtual clock it moves
// virtual time to that moment instead of sleeping.
#include "platform/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/machine_internal.h"
#include "platform/screen_internal.h"

namespace pc {

namespace {

constexpr int kMaxLineDescriptors = 4;

struct Watch {
  int fd = -1;
  void (*onReadable)() = nullptr;
};

std::vector<Watch> watches;
std::vector<void (*)()> idleTasks;
std::function<void()> idleHook;
bool inIdleTasks = false;
bool inIdleHook = false;

void RunIdleWork() {
  if (!inIdleTasks) {
    internal::FlagScope guard(inIdleTasks, true);
    for (auto task : std::vector<void (*)()>(idleTasks)) task();
  }
  if (idleHook && !inIdleHook) {
    internal::FlagScope guard(inIdleHook, true);
    std::function<void()> hook = idleHook;  // the hook may replace itself
    hook();
  }
}

// Polls the lines and the watched descriptors for at most timeoutUs and runs the callbacks
// of the watched ones that became readable.
void PollHost(uint64_t timeoutUs) {
  std::vector<pollfd> fds;
  int lineFds[kMaxLineDescriptors];
  int lineCount = internal::LineDescriptors(lineFds, kMaxLineDescriptors);
  for (int i = 0; i < lineCount; ++i) fds.push_back({lineFds[i], POLLIN, 0});
  std::vector<Watch> watched = watches;
  for (const Watch& w : watched) fds.push_back({w.fd, POLLIN, 0});
  if (fds.empty() && timeoutUs == 0) return;

  timespec timeout = {static_cast<time_t>(timeoutUs / 1000000),
                      static_cast<long>(timeoutUs % 1000000) * 1000};
  int ready = ppoll(fds.data(), fds.size(), &timeout, nullptr);
  if (ready <= 0) return;
  for (size_t i = 0; i < watched.size(); ++i) {
    short events = fds[lineCount + i].revents;
    if (events & POLLNVAL) {
      UnwatchDescriptor(watched[i].fd);  // closed behind our back: never poll it again
    } else if (events & (POLLIN | POLLHUP | POLLERR)) {
      internal::NoteActivity();
      watched[i].onReadable();
    }
  }
}

}  // namespace

namespace internal {

void ClearIdleHook() {
  idleHook = nullptr;
}

}  // namespace internal

void SetIdleHook(std::function<void()> hook) {
  idleHook = std::move(hook);
}

void WatchDescriptor(int fd, void (*onReadable)()) {
  UnwatchDescriptor(fd);
  watches.push_back({fd, onReadable});
}

void UnwatchDescriptor(int fd) {
  std::erase_if(watches, [fd](const Watch& w) { return w.fd == fd; });
}

void AddIdleTask(void (*task)()) {
  if (std::find(idleTasks.begin(), idleTasks.end(), task) == idleTasks.end()) {
    idleTasks.push_back(task);
  }
}

void WaitForEvent(uint64_t maxWaitUs) {
  uint64_t activityBefore = internal::ActivityCount();
  internal::ServiceAndDeliver(true);
  RunIdleWork();
  internal::ServiceAndDeliver(true);
  if (internal::ActivityCount() != activityBefore) return;

  uint64_t nowUs = NowUs();
  uint64_t waitUs = std::min(maxWaitUs, UINT64_MAX - nowUs);
  // A redraw held back for its frame must not wait for the end of a long pause.
  if (!VirtualClockOn()) waitUs = internal::HostWaitUs(waitUs);
  uint64_t nextEventUs = internal::NextDeviceEventUs();
  if (nextEventUs < nowUs + waitUs) waitUs = nextEventUs > nowUs ? nextEventUs - nowUs : 0;

  if (VirtualClockOn()) {
    // Time always moves on a waiting virtual machine, so a wait loop cannot stall.
    if (maxWaitUs > 0) internal::AdvanceVirtualTo(nowUs + std::max<uint64_t>(waitUs, 1));
    PollHost(0);
  } else {
    PollHost(waitUs);
  }
  internal::ServiceAndDeliver(true);
}

}  // namespace pc
