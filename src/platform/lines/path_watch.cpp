// The inotify watch of a path's nearest existing folder.
#include "platform/lines/path_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace pc {

namespace {

constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr size_t kEventBuffer = 4096;

bool Exists(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// "/a/b" of "/a/b/c"; "/" of "/c".
std::string Parent(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

PathWatch::~PathWatch() {
  Disarm();
}

void PathWatch::Arm() {
  if (fd_ < 0) fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ >= 0) WatchNearestFolder();
}

void PathWatch::Disarm() {
  if (fd_ >= 0) close(fd_);  // the watch goes with the descriptor
  fd_ = -1;
  watch_ = -1;
  folder_.clear();
}

bool PathWatch::WatchNearestFolder() {
  std::string below = path_;
  std::string folder = Parent(path_);
  while (folder != "/" && !IsFolder(folder)) {
    below = folder;
    folder = Parent(folder);
  }
  next_ = below.substr(folder == "/" ? 1 : folder.size() + 1);
  if (folder != folder_ || watch_ < 0) {
    int watch = inotify_add_watch(fd_, folder.c_str(), kFolderEvents);
    if (watch_ >= 0 && watch != watch_) inotify_rm_watch(fd_, watch_);
    watch_ = watch;
    folder_ = folder;
  }
  return Exists(path_);
}

bool PathWatch::TakeEvents() {
  if (fd_ < 0) return false;
  bool appeared = false;
  bool rearm = false;
  alignas(inotify_event) char buffer[kEventBuffer];
  for (;;) {
    ssize_t got = read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) {
        if (event->wd == watch_) {
          // The folder went (or went elsewhere): watch further up.
          if (event->mask & IN_MOVE_SELF) inotify_rm_watch(fd_, watch_);
          watch_ = -1;
        }
        rearm = true;
      } else if (event->mask & IN_Q_OVERFLOW) {
        rearm = true;
      } else if (event->len > 0 && next_ == event->name) {
        if (folder_ == Parent(path_)) {
          appeared = true;
        } else {
          rearm = true;  // a folder on the way appeared: watch further down
        }
      }
    }
  }
  if (rearm && WatchNearestFolder()) appeared = true;
  return appeared;
}

}  // namespace pc
