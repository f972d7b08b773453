// The program's end: one way out for every end, the ordinary one that main takes after
// the program's loop and those from deep inside the program (a fatal line, ALT-X in a
// wait for the line, the host's forced end inside a dialog's wait).
#pragma once

#include <cstdint>

namespace pc {

// How the program ended, as it reports it; the virtual PC turns it into the exit status
// the host sees: 0 for an ordinary end (ALT-X, an end the host asked for), 1 for an end
// after the program's fatal line (no port to serve, a macro file that cannot be read).
enum class ProgramEnd : uint8_t { kOrdinary, kFatal };
int ExitStatus(ProgramEnd end);

// Ends the program: flushes open files, restores the host terminal, leaves the last
// screen readable on it, prints the host messages (a line lost while running; an absent
// port's device and why it failed) and exits with the status of the end. Tests install a
// handler that leaves by other means; it gets the exit status.
[[noreturn]] void Halt(ProgramEnd end);
using HaltHandler = void (*)(int exitStatus);
void SetHaltHandler(HaltHandler handler);

// Ends the program from below, where it cannot return to its top floor (the host's forced
// end inside a dialog's wait): the work the program registered closes what it has open,
// then Halt. A reset of the machine forgets the work.
using ForcedEndWork = void (*)();
void SetForcedEndWork(ForcedEndWork work);
[[noreturn]] void ForceEnd(ProgramEnd end);

}  // namespace pc
