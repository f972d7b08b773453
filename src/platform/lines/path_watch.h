// Watches for a path to appear (a device node or the symlink udev makes for it) through
// inotify on the nearest folder of the path that exists. Folders on the way that appear
// or go move the watch down or up, so /dev/serial/by-id/NAME is seen even when udev
// removed /dev/serial with the last adapter and makes it again for the next one.
#pragma once

#include <string>

namespace pc {

class PathWatch {
 public:
  explicit PathWatch(std::string path) : path_(std::move(path)) {}
  ~PathWatch();
  PathWatch(const PathWatch&) = delete;
  PathWatch& operator=(const PathWatch&) = delete;

  // Starts watching; without inotify (no descriptor to be had) nothing is watched and the
  // caller's own polling has to do.
  void Arm();
  void Disarm();
  // The inotify descriptor to poll while armed, else -1.
  int Descriptor() const { return fd_; }
  // Takes what inotify reported: true when the path was created, moved in or had its
  // rights changed, or is there after a folder on the way appeared.
  bool TakeEvents();

 private:
  // Watches the nearest existing folder; true when the path exists once it is watched.
  bool WatchNearestFolder();

  std::string path_;
  int fd_ = -1;
  int watch_ = -1;
  std::string folder_;  // the folder being watched
  std::string next_;    // the name in it that leads to the path
};

}  // namespace pc
