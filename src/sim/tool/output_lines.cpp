// Writing a line only when it goes out at once. A pipe that polls writable has a free page,
// and a line shorter than a page goes into it whole without waiting; a terminal that polls
// writable has room for a short line.
#include "sim/tool/output_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace tool {

namespace {

// Lines longer than this are not written: they might wait for room.
constexpr size_t kLongestLine = 4096;

bool WriteNow(int fd, const std::string& bytes) {
  if (bytes.size() > kLongestLine) return false;
  pollfd room{fd, POLLOUT, 0};
  if (poll(&room, 1, 0) != 1 || (room.revents & POLLOUT) == 0) return false;
  ssize_t written = -1;
  do {
    written = write(fd, bytes.data(), bytes.size());
  } while (written < 0 && errno == EINTR);
  return written == static_cast<ssize_t>(bytes.size());
}

}  // namespace

bool WriteLineNow(int fd, const std::string& text) {
  return WriteNow(fd, text + "\n");
}

void OutputLines::Line(const std::string& text) {
  if (WriteLineNow(fd_, text) || dropSaid_) return;
  dropSaid_ = true;
  WriteLineNow(STDERR_FILENO,
               "korvian-tnc: the standard output takes nothing more; its lines are dropped");
}

}  // namespace tool
