// The host side of the virtual PC for the real binary: the terminal (ncurses renderer and
// keyboard on the host tty, headless without one), host signals, and the orderly end.
#pragma once

#include <string>

namespace pc {

// From the next StartHost on, attribute bit 7 is shown as a bright background, as a VGA
// shows it with its blink switched off, instead of as blinking.
void ShowBlinkAsBrightBackground();

// From the next StartHost on, Esc and then a letter typed within about a second is the
// ALT key, for terminals that keep ALT for their own menus; otherwise Esc is the Esc key
// at once and ALT is what the terminal sends for it.
void TakeEscapeAsAltPrefix();

// Takes the host terminal when standard input and output are a terminal: raw keyboard,
// alternate screen, the renderer. Installs the signal handlers: SIGTERM, SIGHUP and SIGINT
// end the program as ALT-X does; a fault never leaves the terminal raw or a file unflushed.
void StartHost();

// Gives the host terminal back and leaves the program's last screen readable on it (the
// rows down to the cursor, written to the normal screen), then names the lines that failed
// while the program ran. Called by Halt, the end of every run.
void StopHost();

// Hands the host terminal to a child program (cooked mode, normal screen) and takes it back
// (raw mode, the program's screen redrawn whole). No-ops without a host terminal.
void SuspendHost();
void ResumeHost();

// The host asks the program to end (SIGTERM, SIGHUP, SIGINT, the terminal gone): a flag
// for the program's waits and its loop to look at, as DOS programs looked at Ctrl-Break.
bool HostQuitRequested();

}  // namespace pc
