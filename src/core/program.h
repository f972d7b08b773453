// The program's start sequence, terminal loop and stop sequence.
#pragma once

namespace core {

void StartSequence();
void StopSequence();
// Start, loop, stop; the exit code, which is 0 on every end.
int RunProgram();

}  // namespace core
