// The program's start sequence, terminal loop and stop sequence.
#pragma once

#include <string_view>

namespace core {

// Shown in the banner, the help title and the closing line.
constexpr std::string_view kVersion = "2.10";

void StartSequence();
void StopSequence();
// Start, loop, stop; the exit code, which is 0 on every end.
int RunProgram();

}  // namespace core
