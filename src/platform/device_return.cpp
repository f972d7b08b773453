// The device path's way back: the inotify watch, the quick tries after the path appeared,
// the slow fallback.
#include "platform/device_return.h"

#include <algorithm>

#include "platform/tty_line.h"

namespace pc {

namespace {

// The fallback: one try this often while nothing is heard of the path.
constexpr uint64_t kFallbackUs = 2000000;
// After the path appeared, a refused try is made again this often, for this long.
constexpr uint64_t kQuickRetryUs = 100000;
constexpr uint64_t kQuickWindowUs = 2000000;
// Tries are at least this far apart, however fast a device comes and goes.
constexpr uint64_t kLeastGapUs = 50000;

}  // namespace

void DeviceReturn::Lost(uint64_t nowUs, bool /*heardFrom*/) {
  watch_.Arm();
  nextTryUs_ = nowUs + kFallbackUs;
  quickUntilUs_ = 0;
}

std::unique_ptr<Line> DeviceReturn::TryOpen(uint64_t nowUs) {
  if (watch_.TakeEvents()) {
    quickUntilUs_ = nowUs + kQuickWindowUs;
    nextTryUs_ = std::min(nextTryUs_, nowUs);
  }
  if (nowUs < nextTryUs_) return nullptr;
  if (lastTryUs_ != 0 && nowUs < lastTryUs_ + kLeastGapUs) {
    nextTryUs_ = lastTryUs_ + kLeastGapUs;
    return nullptr;
  }
  lastTryUs_ = nowUs;
  std::string why;
  std::unique_ptr<TtyLine> line = TtyLine::Open(path_, why);
  if (line) {
    line->RestDuringStreams();
    watch_.Disarm();
    nextTryUs_ = UINT64_MAX;
    return line;
  }
  nextTryUs_ = nowUs + (nowUs < quickUntilUs_ ? kQuickRetryUs : kFallbackUs);
  return nullptr;
}

}  // namespace pc
