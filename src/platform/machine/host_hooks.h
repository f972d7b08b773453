// What the machine and the rooms above it ask of the host terminal, which stands above them
// all: the host installs its functions when it takes the terminal (StartHost). Until then,
// and in a binary without the host's terminal, no wait is cut short for the terminal and a
// child program needs no hand-over, so an empty hook does nothing.
#pragma once

#include <cstdint>

namespace pc::internal {

struct HostHooks {
  // How long a wait may rest at most, in real microseconds: longestUs, or less when the
  // host terminal has timed work due sooner (a redraw held back during a burst, a lone ESC
  // to give out, the end of a quit's grace). Every wait under the real clock keeps to it.
  uint64_t (*waitUs)(uint64_t longestUs) = nullptr;
  // Hands the host terminal to a child program and takes it back.
  void (*suspend)() = nullptr;
  void (*resume)() = nullptr;
};

void InstallHostHooks(const HostHooks& hooks);

// The installed hooks' answers, or what no host terminal asks for.
uint64_t HostWaitUs(uint64_t longestUs);
void SuspendHostTerminal();
void ResumeHostTerminal();

}  // namespace pc::internal
