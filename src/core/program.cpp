// The program's life: the start sequence (defaults, the settings file, the driver's port
// table, the TNC's port, the clock command, the banner, the status line), the terminal
// loop, and the stop sequence that puts back what the start took and leaves two closing
// lines on a cleared screen.
#include "core/program.h"

#include "config/settings_file.h"
#include "core/info_screens.h"
#include "core/settings.h"
#include "core/status_line.h"
#include "core/terminal.h"
#include "link/serial.h"
#include "link/tnc_port.h"
#include "ops/clock_text.h"
#include "ops/log_file.h"
#include "platform/console.h"
#include "screen/video.h"

namespace core {

namespace {

constexpr uint8_t kHighIntensityBit = 0x08;
constexpr char kFarewellLine[] = "Auf Wiederh\x94ren und 73 !";

}  // namespace

void StartSequence() {
  screen::InitScreen();
  pc::Window(1, 1, 80, 25);
  pc::ClrScr();
  RemoteOn = false;
  LocalEcho = false;
  BellOn = true;
  SetDefaults();
  config::ReadSettingsFile();
  for (uint8_t port = 1; port <= 4; ++port) {
    link::SetPortAddress(port, Settings.PortBase[port],
                         static_cast<uint8_t>(Settings.PortIrq[port]));
  }
  link::OpenTncPort();
  DayCommand = ops::BuildDayCommand();
  ShowBanner();
  DrawStatusLine();
}

void StopSequence() {
  if (LogOn) ops::ToggleLog();
  link::ClosePort();
  config::WriteSettingsFile();
  pc::Window(1, 1, 80, 25);
  screen::CursorOn();
  screen::SetColors(15, 0);
  pc::ClrScr();
  pc::WriteLn();
  pc::SetTextAttr(static_cast<uint8_t>(pc::TextAttr() & ~kHighIntensityBit));
  pc::WriteText("Ende KORVIAN:");
  pc::WriteText(kVersion);
  pc::WriteLn();
  pc::WriteLn();
  pc::WriteText(kFarewellLine);
  pc::WriteLn();
}

int RunProgram() {
  StartSequence();
  TerminalLoop();
  StopSequence();
  return 0;
}

}  // namespace core
