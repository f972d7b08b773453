// The one wait of the machine: services the devices, runs the idle work and the test's
// hook, then sleeps in ppoll() on every line and watched descriptor until the earliest of
// the caller's limit, the devices' next timed event and the requested timers. Under the
// virtual clock it moves virtual time to that moment instead of sleeping.
#include "platform/machine/event_loop.h"

#include <poll.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/machine/host_hooks.h"
#include "platform/machine/machine_internal.h"

namespace pc {

namespace {

constexpr int kMaxLineDescriptors = 4;
// Timers due this close after the earliest one are served by the same wake-up.
constexpr uint64_t kTimerSlackUs = 200;
// How long a wait until an event rests at most while a test's idle hook may act (it plays
// the world, which wakes no descriptor), and how far a virtual wait with nothing timed at
// all moves time.
constexpr uint64_t kRestStepUs = 1000;

internal::EventLoopState& Loop() {
  return internal::EventLoop();
}

void RunIdleWork() {
  if (!Loop().inIdleTasks) {
    internal::FlagScope guard(Loop().inIdleTasks, true);
    for (auto task : std::vector<void (*)()>(Loop().idleTasks)) task();
  }
  if (Loop().idleHook && !Loop().inIdleHook) {
    internal::FlagScope guard(Loop().inIdleHook, true);
    std::function<void()> hook = Loop().idleHook;  // the hook may replace itself
    hook();
  }
}

// Polls the lines and the watched descriptors for at most timeoutUs (kUntilEvent: no
// limit) and runs the callbacks of the watched ones that became readable.
void PollHost(uint64_t timeoutUs) {
  static std::vector<pollfd> fds;
  static std::vector<internal::DescriptorWatch> watched;
  fds.clear();
  int lineFds[kMaxLineDescriptors];
  int lineCount = internal::LineDescriptors(lineFds, kMaxLineDescriptors);
  for (int i = 0; i < lineCount; ++i) fds.push_back({lineFds[i], POLLIN, 0});
  watched = Loop().watches;
  for (const internal::DescriptorWatch& w : watched) fds.push_back({w.fd, POLLIN, 0});
  if (fds.empty() && timeoutUs == 0) return;

  timespec timeout = {static_cast<time_t>(timeoutUs / 1000000),
                      static_cast<long>(timeoutUs % 1000000) * 1000};
  int ready = ppoll(fds.data(), fds.size(), timeoutUs == kUntilEvent ? nullptr : &timeout, nullptr);
  if (ready <= 0) return;
  for (int i = 0; i < lineCount; ++i) {
    if (fds[i].revents != 0) internal::LineDescriptorReadable(lineFds[i]);
  }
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

// The moment the wait ends: the earliest timer, or on the host a later one that falls due
// within the slack after it (and within the caller's limit), so that both are served by
// one wake-up. Virtual time serves each timer exactly. kUntilEvent when nothing is timed.
uint64_t WaitDeadlineUs(uint64_t nowUs, uint64_t limitUs) {
  std::erase_if(Loop().requestedUs, [nowUs](uint64_t atUs) { return atUs <= nowUs; });
  uint64_t timers[] = {limitUs, internal::NextDeviceEventUs(), kUntilEvent};
  if (!VirtualClockOn()) {
    const uint64_t hostWaitUs = internal::HostWaitUs(kUntilEvent);
    if (hostWaitUs != kUntilEvent) timers[2] = nowUs + hostWaitUs;
  }
  uint64_t earliestUs = *std::min_element(std::begin(timers), std::end(timers));
  for (uint64_t atUs : Loop().requestedUs) earliestUs = std::min(earliestUs, atUs);
  if (earliestUs == kUntilEvent || VirtualClockOn()) return earliestUs;
  const uint64_t servedUntilUs = std::min(limitUs, earliestUs + kTimerSlackUs);
  uint64_t deadlineUs = earliestUs;
  auto join = [&](uint64_t atUs) {
    if (atUs <= servedUntilUs) deadlineUs = std::max(deadlineUs, atUs);
  };
  for (uint64_t atUs : timers) join(atUs);
  for (uint64_t atUs : Loop().requestedUs) join(atUs);
  return deadlineUs;
}

}  // namespace

namespace internal {

void ResetEventLoop() {
  Loop().idleHook = nullptr;
  Loop().requestedUs.clear();
}

}  // namespace internal

void SetIdleHook(std::function<void()> hook) {
  Loop().idleHook = std::move(hook);
}

void WatchDescriptor(int fd, void (*onReadable)()) {
  UnwatchDescriptor(fd);
  Loop().watches.push_back({fd, onReadable});
}

void UnwatchDescriptor(int fd) {
  std::erase_if(Loop().watches, [fd](const internal::DescriptorWatch& w) { return w.fd == fd; });
}

void WakeAt(uint64_t atUs) {
  std::vector<uint64_t>& requested = Loop().requestedUs;
  if (std::find(requested.begin(), requested.end(), atUs) == requested.end()) {
    requested.push_back(atUs);
  }
}

void AddIdleTask(void (*task)()) {
  std::vector<void (*)()>& tasks = Loop().idleTasks;
  if (std::find(tasks.begin(), tasks.end(), task) == tasks.end()) {
    tasks.push_back(task);
  }
}

void WaitForEvent(uint64_t maxWaitUs) {
  uint64_t activityBefore = internal::ActivityCount();
  internal::ReadClockAfresh();
  internal::ServiceAndDeliver(true);
  RunIdleWork();
  internal::ServiceAndDeliver(true);
  if (internal::ActivityCount() != activityBefore) return;

  internal::ReadClockAfresh();
  const uint64_t nowUs = NowUs();
  uint64_t limitUs = maxWaitUs >= kUntilEvent - nowUs ? kUntilEvent : nowUs + maxWaitUs;
  if (maxWaitUs == kUntilEvent && Loop().idleHook) limitUs = nowUs + kRestStepUs;
  const uint64_t deadlineUs = WaitDeadlineUs(nowUs, limitUs);

  if (VirtualClockOn()) {
    // Time always moves on a waiting virtual machine, so a wait loop cannot stall; with
    // nothing timed at all it moves by a step.
    if (maxWaitUs > 0) {
      const uint64_t toUs = deadlineUs == kUntilEvent ? nowUs + kRestStepUs : deadlineUs;
      internal::AdvanceVirtualTo(std::max(toUs, nowUs + 1));
    }
    PollHost(0);
  } else {
    PollHost(deadlineUs == kUntilEvent ? kUntilEvent
                                       : (deadlineUs > nowUs ? deadlineUs - nowUs : 0));
  }
  internal::ReadClockAfresh();
  internal::ServiceAndDeliver(true);
}

}  // namespace pc
