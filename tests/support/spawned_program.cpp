// Starts and ends the programs a test runs.
#include "support/spawned_program.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace support {

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int SpawnProgram(const std::vector<std::string>& argv, const posix_spawn_file_actions_t& actions,
                 pid_t& pid) {
  std::vector<std::string> args = argv;
  std::vector<char*> pointers;
  for (std::string& arg : args) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  return posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ);
}

bool WaitOrKill(pid_t pid, int64_t endMs, int& status) {
  status = 0;
  pid_t done = 0;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 && NowMs() < endMs) usleep(5000);
  if (done == pid) return true;
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return false;
}

int ExitCodeOf(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace support
