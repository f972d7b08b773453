// The way back of a device path (/dev/ttyUSB0, /dev/serial/by-id/...): opened again at
// once when the path reappears (inotify), tried again for a short while when that first
// try is refused (udev makes the node before it gives it its group and rights), and
// otherwise tried once every two seconds, which also catches what inotify cannot see (a
// symlink whose target comes back). A symlink is followed anew at every try, so the same
// adapter is found under another ttyUSB number.
#pragma once

#include <cstdint>
#include <string>

#include "platform/path_watch.h"
#include "platform/returning_line.h"

namespace pc {

class DeviceReturn : public LineReturn {
 public:
  explicit DeviceReturn(std::string path) : path_(path), watch_(std::move(path)) {}

  void Lost(uint64_t nowUs, bool heardFrom) override;
  std::unique_ptr<Line> TryOpen(uint64_t nowUs) override;
  int PollDescriptor() const override { return watch_.Descriptor(); }
  uint64_t NextTryUs() const override { return nextTryUs_; }
  std::string Waiting() const override { return "warte aufs Ger\u00e4t \u2026"; }

 private:
  std::string path_;
  PathWatch watch_;
  uint64_t nextTryUs_ = UINT64_MAX;
  uint64_t lastTryUs_ = 0;
  uint64_t quickUntilUs_ = 0;  // tries come quickly until then, after the path appeared
};

}  // namespace pc
