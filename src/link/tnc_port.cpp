// Opens the TNC's port with the line parameters of Settings, closing it first when it is
// open; a port where no UART answers ends the program with a fatal line.
#include "link/tnc_port.h"

#include "core/settings.h"
#include "link/serial.h"
#include "platform/console.h"
#include "platform/machine.h"

namespace korvian::link {

namespace {

constexpr uint16_t kHighestIrq = 7;

// A port number outside 1..4 or an IRQ word outside 1..7 names no port the driver can
// serve, so it counts as absent like a port where nothing answers.
bool SettingsNameUsablePort() {
  const uint8_t port = core::Settings.ComPort;
  if (port < 1 || port > 4) return false;
  const uint16_t irq = core::Settings.PortIrq[port];
  return irq >= 1 && irq <= kHighestIrq;
}

[[noreturn]] void EndWithFatalLine() {
  if (PortIsOpen()) ClosePort();
  // On a row of its own, also after a message that left the cursor behind its text.
  if (pc::WhereX() != 1) pc::WriteLn();
  pc::WriteText("KORVIAN Fataler Fehler: COM");
  pc::WriteNumber(core::Settings.ComPort);
  pc::WriteText(" nicht vorhanden! Programm beendet");
  pc::WriteLn();
  pc::Halt(0);
}

}  // namespace

void OpenTncPort() {
  const core::SettingsRecord& s = core::Settings;
  if (!SettingsNameUsablePort()) EndWithFatalLine();
  const uint8_t port = s.ComPort;
  SetPortAddress(port, s.PortBase[port], static_cast<uint8_t>(s.PortIrq[port]));
  if (!PortPresent(port)) EndWithFatalLine();
  if (PortIsOpen()) ClosePort();
  OpenPort(port, s.Baud, s.DataBits, s.Parity, s.StopBits, s.Handshake);
}

}  // namespace korvian::link
