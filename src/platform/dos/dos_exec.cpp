// Running a program file for the virtual PC's DOS: the path as given (no shell, no search
// path), the command line as its one argument, the host terminal handed over for the time
// it runs, and the machine serviced while the program waits for its end. An empty path
// stands for the user's editor, $VISUAL or else $EDITOR, as those variables are meant:
// split at blanks into a program and its arguments, a bare name found in PATH, no shell.
// Without either, the system's editor: Debian's "editor" alternative where PATH has it,
// else vi. Not sensible-editor, which asks the user to choose on its first run.
// The path and the command line are names for the host (file_text.h).
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/dos.h"
#include "platform/machine/event_loop.h"
#include "platform/machine/host_hooks.h"

extern char** environ;

namespace pc {

namespace {

// How long one wait for the child lasts at most (its end may not wake the event loop).
constexpr uint64_t kChildCheckUs = 20000;
// Under the virtual clock, the least real time a wait for the child lasts.
constexpr uint64_t kMinRealRestUs = 1000;
constexpr int kSignalEndBase = 128;
// The end of a child that someone else collected: its exit code is unknown, so not 0.
constexpr int kUnknownEndExitCode = 255;
constexpr int kStatusUnknown = -1;

// The terminal's break keys reach the child and this program alike (one process group):
// while the child runs they must end only the child. SIGCHLD stays at its default so that
// the child's end can be collected.
class ChildSignals {
 public:
  ChildSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction standard = ignore;
    standard.sa_handler = SIG_DFL;
    sigaction(SIGINT, &ignore, &oldInt_);
    sigaction(SIGQUIT, &ignore, &oldQuit_);
    sigaction(SIGCHLD, &standard, &oldChld_);
  }
  ~ChildSignals() {
    sigaction(SIGINT, &oldInt_, nullptr);
    sigaction(SIGQUIT, &oldQuit_, nullptr);
    sigaction(SIGCHLD, &oldChld_, nullptr);
  }
  ChildSignals(const ChildSignals&) = delete;
  ChildSignals& operator=(const ChildSignals&) = delete;

 private:
  struct sigaction oldInt_ {};
  struct sigaction oldQuit_ {};
  struct sigaction oldChld_ {};
};

// The child starts with every signal at its default and none blocked, whatever this
// program has set up for itself.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attr_);
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr_, &all);
    posix_spawnattr_setsigmask(&attr_, &none);
    posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  const posix_spawnattr_t* Get() const { return &attr_; }

 private:
  posix_spawnattr_t attr_{};
};

int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// The event loop's wake-up is all that a readable process descriptor needs.
void OnChildEnded() {}

bool Collected(pid_t pid, int& status) {
  pid_t got = waitpid(pid, &status, WNOHANG);
  if (got == pid) return true;
  if (got < 0 && errno == ECHILD) {
    status = kStatusUnknown;
    return true;
  }
  return false;
}

// Under the virtual clock the event loop's wait takes no real time, while the child runs in
// real time: as much real time passes as the wait moved the virtual clock on (the child's
// end cuts it short), so that the two keep pace without a busy loop.
void RestForChild(int processFd, uint64_t restUs) {
  restUs = std::max(restUs, kMinRealRestUs);
  struct timespec rest = {static_cast<time_t>(restUs / 1000000),
                          static_cast<long>(restUs % 1000000) * 1000};
  if (processFd >= 0) {
    struct pollfd watch = {processFd, POLLIN, 0};
    ppoll(&watch, 1, &rest, nullptr);
    return;
  }
  nanosleep(&rest, nullptr);
}

// Waits for the child's end through the event loop, so that the lines are serviced and the
// receive interrupt keeps storing bytes meanwhile. Returns the wait status, or kStatusUnknown.
int WaitForChild(pid_t pid) {
  int processFd = OpenProcessDescriptor(pid);
  if (processFd >= 0) WatchDescriptor(processFd, OnChildEnded);
  int status = 0;
  while (!Collected(pid, status)) {
    uint64_t beforeUs = NowUs();
    WaitForEvent(kChildCheckUs);
    if (VirtualClockOn()) RestForChild(processFd, NowUs() - beforeUs);
  }
  if (processFd >= 0) {
    UnwatchDescriptor(processFd);
    close(processFd);
  }
  return status;
}

int ExitCodeOf(int status) {
  if (status == kStatusUnknown) return kUnknownEndExitCode;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return kSignalEndBase + WTERMSIG(status);
  return kUnknownEndExitCode;
}

// Whether a folder of PATH holds a program of that name that may be run.
bool FoundInPath(const std::string& name) {
  const char* value = std::getenv("PATH");
  std::istringstream folders(value != nullptr ? value : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string path = (folder.empty() ? std::string(".") : folder) + "/" + name;
    struct stat file {};
    if (stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode) &&
        access(path.c_str(), X_OK) == 0) {
      return true;
    }
  }
  return false;
}

// The words of $VISUAL, or else of $EDITOR; without either, the system's editor.
std::vector<std::string> UserEditorWords() {
  for (const char* variable : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(variable);
    std::istringstream text(value != nullptr ? value : "");
    std::vector<std::string> words;
    for (std::string word; text >> word;) words.push_back(word);
    if (!words.empty()) return words;
  }
  return {FoundInPath("editor") ? "editor" : "vi"};
}

}  // namespace

ExecResult DosExec(std::string_view program, std::string_view commandLine) {
  ServiceMachine();
  if (program.find('\0') != std::string_view::npos ||
      commandLine.find('\0') != std::string_view::npos) {
    return {kDosFileNotFound, 0};
  }
  // The program's words, and the file to run: a given path as it stands (a bare name in the
  // current folder), the user's editor through the search path.
  std::vector<std::string> words;
  std::string path;
  const bool searchPath = program.empty();
  if (searchPath) {
    words = UserEditorWords();
    path = words[0];
  } else {
    words.push_back(HostName(program));
    path = words[0].find('/') == std::string::npos ? "./" + words[0] : words[0];
  }
  if (!commandLine.empty()) words.push_back(HostName(commandLine));
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  internal::SuspendHostTerminal();
  ExecResult result;
  {
    ChildSignals signals;
    SpawnAttributes attributes;
    pid_t pid = 0;
    int error =
        searchPath
            ? posix_spawnp(&pid, path.c_str(), nullptr, attributes.Get(), argv.data(), environ)
            : posix_spawn(&pid, path.c_str(), nullptr, attributes.Get(), argv.data(), environ);
    if (error == 0) {
      result.exitCode = ExitCodeOf(WaitForChild(pid));
    } else {
      result.dosError = error == EACCES || error == EPERM ? kDosAccessDenied : kDosFileNotFound;
    }
  }
  internal::ResumeHostTerminal();
  return result;
}

}  // namespace pc
