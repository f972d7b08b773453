// The host terminal's hooks, kept apart from the machine's state: a reset of the machine
// leaves the terminal taken.
#include "platform/machine/host_hooks.h"

namespace pc::internal {

namespace {
HostHooks installed;
}  // namespace

void InstallHostHooks(const HostHooks& hooks) {
  installed = hooks;
}

uint64_t HostWaitUs(uint64_t longestUs) {
  return installed.waitUs ? installed.waitUs(longestUs) : longestUs;
}

void SuspendHostTerminal() {
  if (installed.suspend) installed.suspend();
}

void ResumeHostTerminal() {
  if (installed.resume) installed.resume();
}

}  // namespace pc::internal
