// Placeholder.
#include "core/program.h"
namespace core {
void StartSequence() {}
void StopSequence() {}
int RunProgram() { return 0; }
}  // namespace core
