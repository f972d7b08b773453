// Placeholder.
#include "platform/machine.h"
#include <cstdlib>
namespace pc {
void ResetMachine() {}
void AttachLine(int, std::unique_ptr<Line>) {}
void AttachLineOpener(int, std::string, LineOpener) {}
void DetachLine(int) {}
Line* AttachedLine(int) { return nullptr; }
void SetIdleHook(std::function<void()>) {}
void Halt(int exitCode) { std::exit(exitCode); }
void SetHaltHandler(HaltHandler) {}
}  // namespace pc
