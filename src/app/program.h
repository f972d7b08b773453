// The program's life: start sequence, terminal loop, stop sequence, and the ends that skip
// the stop sequence.
#pragma once

#include <string_view>

namespace app {

// Shown in the banner, the help title and the closing line.
constexpr std::string_view kVersion = "2.10";

void StartSequence();
void StopSequence();
// Start, loop, stop; the exit code, which is 0 on every end.
int RunProgram();

// Opens the TNC's port; where no port answers, the fatal line, and the program ends
// without the stop sequence (the settings file is not written).
void OpenTncPortOrEnd();
// A macro file that cannot be read further ends the program after the log and the port
// are closed; the settings file is not written.
[[noreturn]] void EndAfterMacroReadError();

}  // namespace app
