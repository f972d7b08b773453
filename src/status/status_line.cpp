// Row 25: the callsign, the line settings, the port's address and IRQ, the log name and
// state, the bell and remote marks and the help hint, in the status colours.
#include "status/status_line.h"

#include "core/settings.h"
#include "platform/console.h"
#include "screen/popup.h"
#include "screen/video.h"

namespace status {

namespace {

constexpr int kStatusRow = 25;
constexpr int kClearedColumns = 79;  // column 80 is never written, so the row never scrolls
constexpr int kBellColumn = 65;
constexpr int kRemoteColumn = 66;
constexpr int kHelpColumn = 68;
constexpr uint8_t kBellMark = 14;  // a musical note in CP437

bool PortNumberValid(int port) {
  return port >= 1 && port <= 4;
}

}  // namespace

void DrawStatusLine() {
  screen::SetColors(core::Settings.StatusColors.Fg, core::Settings.StatusColors.Bg);
  pc::Window(1, kStatusRow, 80, kStatusRow);
  for (int i = 0; i < kClearedColumns; ++i) pc::WriteChar(' ');
  pc::GotoXY(1, 1);

  const int port = core::Settings.ComPort;
  const uint16_t base = PortNumberValid(port) ? core::Settings.PortBase[port] : 0;
  const uint16_t irq = PortNumberValid(port) ? core::Settings.PortIrq[port] : 0;
  pc::WriteText("<");
  pc::WriteText(core::Settings.MyCall.View());
  pc::WriteText("> COM:");
  pc::WriteNumber(port);
  pc::WriteText(":");
  pc::WriteNumber(core::Settings.Baud);
  pc::WriteText(":");
  pc::WriteChar(static_cast<uint8_t>(core::Settings.Parity));
  pc::WriteText(":");
  pc::WriteNumber(core::Settings.DataBits);
  pc::WriteText(":");
  pc::WriteNumber(core::Settings.StopBits);
  pc::WriteText(" : ");
  pc::WriteText(screen::HexText(base).View());
  pc::WriteText(":IRQ");
  pc::WriteNumber(irq);
  pc::WriteText("  LOG:");
  pc::WriteText(core::Settings.LogName.View());
  pc::WriteText(">");
  pc::WriteText(core::LogOn ? "ON" : "OFF");

  pc::GotoXY(kBellColumn, 1);
  pc::WriteChar(core::BellOn ? kBellMark : ' ');
  pc::GotoXY(kRemoteColumn, 1);
  pc::WriteChar(core::RemoteOn ? 'R' : ' ');
  pc::GotoXY(kHelpColumn, 1);
  pc::WriteText("Hilfe=ALT-H");
}

void RedrawStatusLineInPlace() {
  const uint16_t windowTopLeft = pc::WindowMin();
  const uint16_t windowBottomRight = pc::WindowMax();
  const uint8_t attr = pc::TextAttr();
  const int column = pc::WhereX();
  const int row = pc::WhereY();
  DrawStatusLine();
  screen::SetWindowFromCorners(windowTopLeft, windowBottomRight);
  pc::SetTextAttr(attr);
  pc::GotoXY(column, row);
}

}  // namespace status
