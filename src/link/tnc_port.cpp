// Opens the TNC's port with the line parameters of Settings, closing it first when it is
// open.
#include "link/tnc_port.h"

#include "core/settings.h"
#include "link/serial.h"

namespace serial {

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

}  // namespace

bool OpenTncPort() {
  const core::SettingsRecord& s = core::Settings;
  const uint8_t port = s.ComPort;
  const bool usable = SettingsNameUsablePort();
  if (usable) SetPortAddress(port, s.PortBase[port], static_cast<uint8_t>(s.PortIrq[port]));
  const bool present = usable && PortPresent(port);
  if (PortIsOpen()) ClosePort();
  if (present) OpenPort(port, s.Baud, s.DataBits, s.Parity, s.StopBits, s.Handshake);
  return present;
}

}  // namespace serial
