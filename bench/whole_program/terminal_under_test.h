// A program on a pty of its own, as a user runs it in a terminal window: TERM
// xterm-256color, 80x25, and its output read by a terminal emulator (libvterm) in a child
// process, so that the emulator's CPU time is counted apart from the program's. The
// emulator reports each marker glyph (A-Z) it shows, with the monotonic time it showed it.
// Keys go straight to the pty.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// The monotonic clock in nanoseconds, the same in every process.
uint64_t MonotonicNs();

// What /proc tells about a process: CPU time and voluntary context switches (each one a
// wake-up after a wait).
struct ProcessUsage {
  uint64_t cpuNs = 0;
  uint64_t wakeUps = 0;
};
ProcessUsage UsageOf(pid_t pid);

struct MarkerShown {
  char letter = 0;
  uint64_t atNs = 0;
};

class TerminalUnderTest {
 public:
  TerminalUnderTest() = default;
  ~TerminalUnderTest();
  TerminalUnderTest(const TerminalUnderTest&) = delete;
  TerminalUnderTest& operator=(const TerminalUnderTest&) = delete;

  // Starts the emulator child and the program; false with Error() when either fails.
  bool Start(const std::string& binary, const std::vector<std::string>& args,
             const std::string& workDir);
  void Stop();

  void SendKeys(std::string_view keys);
  // The markers shown since the last call, waiting at most timeoutMs for the first one.
  std::vector<MarkerShown> TakeMarkers(int timeoutMs);

  pid_t ProgramPid() const { return program_; }
  pid_t EmulatorPid() const { return emulator_; }
  const std::string& Error() const { return error_; }

 private:
  int master_ = -1;
  int reports_ = -1;  // read end of the emulator's marker reports
  pid_t program_ = -1;
  pid_t emulator_ = -1;
  std::string error_;
};

}  // namespace bench
