// Lines for an output that nobody may be reading (a pipe left unread, a stopped terminal):
// each line goes out whole in one write when the output has room for it now, and is
// dropped when it has not, so that the writer never waits for its reader. The first
// dropped line is said once on standard error.
#pragma once

#include <string>

namespace tool {

// Writes the text and a line end when they go out at once; false when they were dropped.
bool WriteLineNow(int fd, const std::string& text);

class OutputLines {
 public:
  explicit OutputLines(int fd) : fd_(fd) {}
  // Writes the text and a line end, or drops it.
  void Line(const std::string& text);

 private:
  int fd_;
  bool dropSaid_ = false;
};

}  // namespace tool
