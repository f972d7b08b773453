// The one instance of the Settings record and of the run state, and their defaults.
#include "core/settings.h"

#include "screen/video.h"

namespace core {

SettingsRecord Settings;

Text DayCommand = " ";
Text EditFileName;
Text InfoFileName = "KORVIAN.INF";
Text HelpFileName = "KORVIAN.HLP";
Text MacroFileName = "KORVIAN.MAC";
bool LogOn = false;
bool LogNameGiven = false;
bool LocalEcho = false;
bool BellOn = true;
bool QuitRequested = false;
bool RemoteOn = false;

void SetDefaults() {
  const uint16_t bases[5] = {0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};
  const uint16_t irqs[5] = {0, 4, 3, 5, 2};
  for (int port = 1; port <= 4; ++port) {
    Settings.PortBase[port] = bases[port];
    Settings.PortIrq[port] = irqs[port];
  }
  Settings.ComPort = 1;
  Settings.Baud = 9600;
  Settings.DataBits = 7;
  Settings.Parity = 'e';
  Settings.StopBits = 1;
  Settings.Handshake = 'S';
  Settings.RxColors = {15, 1};
  Settings.MsgColors = {14, 4};
  Settings.StatusColors = {1, 15};
  Settings.TxColors = {1, 15};
  QuitRequested = false;
  LogNameGiven = false;
  LogOn = false;
  screen::CursorOn();
  DayCommand = " ";
  Settings.MyCall = " ";
  Settings.DelayCount = 80;
  Settings.LogDir = "";
  Settings.LogName = "KORVIAN.LOG";
  MacroFileName = "KORVIAN.MAC";
  InfoFileName = "KORVIAN.INF";
  HelpFileName = "KORVIAN.HLP";
  EditFileName = "";
  Settings.EditorPath = "";
  Settings.BbsEnd = "";
}

}  // namespace core
