// The virtual PC as a whole: its reset, the lines wired to its four serial cards, the test
// hook for idle moments, and what the lines leave to say at the program's end.
//
// Cards: COM1 3F8h IRQ 4, COM2 2F8h IRQ 3, COM3 3E8h IRQ 5, COM4 2E8h IRQ 2. A card
// without a working line is absent: its addresses read FFh.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/line.h"

namespace pc {

// A fresh machine: vectors empty, interrupt flag set, PIC at power-on (all lines masked),
// no lines on the cards, console cleared (mode 3, attribute 07h, whole-screen window),
// keyboard and speaker log empty, clock at 0. Keeps the clock kind (real or virtual).
void ResetMachine();

// Wires a line to card com (1..4); the card answers from then on. While the line reports
// its far end lost, a notice over the screen says so. A card whose line is
// opened lazily (the port map) gets a LineOpener instead: it is called at the first access
// to the card's addresses, and again at most once a second while it fails.
void AttachLine(int com, std::unique_ptr<Line> line);
using LineOpener = std::function<std::unique_ptr<Line>(std::string& why)>;
void AttachLineOpener(int com, std::string device, LineOpener opener);
void DetachLine(int com);
// The line named on the command line: it backs the first card the program uses, over what
// that card had (the program uses one port, the one its settings name, so the virtual PC
// learns which one by its first access, and tells the opener).
using PortInUseOpener = std::function<std::unique_ptr<Line>(int com, std::string& why)>;
void AttachLineToPortInUse(std::string device, PortInUseOpener opener);
Line* AttachedLine(int com);

// Tests: called whenever the program waits with nothing to do (a key is asked for and none
// is waiting, Idle(), a wait for a child). The hook plays the keyboard and the TNC.
void SetIdleHook(std::function<void()> hook);

// Names on the host's error output, once, every line that failed while the program ran
// (an unplugged USB adapter, a serial server that went away): for a line that comes back
// how often it was lost and how long it was lost in all,
//   KORVIAN: COM1 (/dev/ttyUSB0) fiel während des Laufs aus: 2-mal, zusammen 3,4 s ohne Leitung.
// for one that does not, why it failed. StopHost calls it after the host terminal has been
// given back.
void PrintLostLines();

// Before the program starts, with the address of the port its settings name: when the
// line that is to back the card there (LINE from the command line, else the port map's)
// is a path that can be no serial port (a regular file, a FIFO, a folder, /dev/null), a
// host message says why and true is returned: the program is not to start. What can only
// be told by opening the line (a missing device, one that another program holds) is left
// to the program's own port check.
bool RefuseLineThatIsNoSerialPort(uint16_t portAddress);

}  // namespace pc
