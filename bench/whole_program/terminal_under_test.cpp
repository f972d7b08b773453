// The program's pty, its spawn, and the emulator child: a libvterm screen fed with
// everything the program writes, answering the terminal queries the program asks, and
// reporting the marker glyphs through a pipe.
#include "terminal_under_test.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "../process_cpu.h"
#include "marker_scanner.h"

namespace bench {

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

void WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// The emulator child: runs until the program's side of the pty is gone.
[[noreturn]] void RunEmulator(int master, int reportFd) {
  VTerm* vt = vterm_new(kRows, kColumns);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  MarkerScanner scanner;
  uint8_t buffer[8192];
  std::vector<MarkerShown> shown;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, -1) < 0 && errno == EINTR) continue;
    const ssize_t n = read(master, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    shown.clear();
    scanner.Scan(buffer, static_cast<size_t>(n), [&shown](char c) { shown.push_back({c, 0}); });
    vterm_input_write(vt, reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
    char answer[256];
    for (size_t got; (got = vterm_output_read(vt, answer, sizeof answer)) > 0;) {
      WriteAll(master, answer, got);
    }
    if (shown.empty()) continue;
    const uint64_t nowNs = MonotonicNs();
    for (MarkerShown& marker : shown) marker.atNs = nowNs;
    WriteAll(reportFd, shown.data(), shown.size() * sizeof(MarkerShown));
  }
  vterm_free(vt);
  _exit(0);
}

}  // namespace

uint64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000 + static_cast<uint64_t>(now.tv_nsec);
}

ProcessUsage UsageOf(pid_t pid) {
  return ProcessUsage{bench::CpuTimeNs(pid), bench::WakeUps(pid)};
}

TerminalUnderTest::~TerminalUnderTest() {
  Stop();
}

bool TerminalUnderTest::Start(const std::string& binary, const std::vector<std::string>& args,
                              const std::string& workDir) {
  winsize size{};
  size.ws_row = kRows;
  size.ws_col = kColumns;
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
    error_ = "no pty";
    return false;
  }
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error_ = "no pipe";
    return false;
  }
  reports_ = pipeFds[0];
  fcntl(reports_, F_SETFL, O_NONBLOCK);

  emulator_ = fork();
  if (emulator_ == 0) {
    close(slave);
    close(pipeFds[0]);
    RunEmulator(master_, pipeFds[1]);
  }
  close(pipeFds[1]);

  program_ = fork();
  if (program_ == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    if (slave > 2) close(slave);
    if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  close(slave);
  if (emulator_ < 0 || program_ < 0) {
    error_ = "cannot fork";
    return false;
  }
  return true;
}

void TerminalUnderTest::Stop() {
  if (program_ > 0) {
    kill(program_, SIGTERM);
    waitpid(program_, nullptr, 0);
    program_ = -1;
  }
  if (emulator_ > 0) {
    kill(emulator_, SIGTERM);
    waitpid(emulator_, nullptr, 0);
    emulator_ = -1;
  }
  if (master_ >= 0) close(master_);
  if (reports_ >= 0) close(reports_);
  master_ = reports_ = -1;
}

void TerminalUnderTest::SendKeys(std::string_view keys) {
  WriteAll(master_, keys.data(), keys.size());
}

std::vector<MarkerShown> TerminalUnderTest::TakeMarkers(int timeoutMs) {
  std::vector<MarkerShown> markers;
  pollfd p{reports_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return markers;
  MarkerShown batch[64];
  for (ssize_t n; (n = read(reports_, batch, sizeof batch)) > 0;) {
    markers.insert(markers.end(), batch, batch + n / static_cast<ssize_t>(sizeof(MarkerShown)));
  }
  return markers;
}

}  // namespace bench
