// The banner over the patterned backdrop at start, and the help window of ALT-H, both in
// the status colours.
#include "app/info_screens.h"

#include <string_view>

#include "app/program.h"
#include "core/settings.h"
#include "core/text.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "screen/popup.h"
#include "screen/video.h"

namespace app {

namespace {

constexpr uint8_t kBackdropChar = 0xB0;  // light shade
constexpr uint8_t kBackdropAttr = 0x70;  // black on light grey

constexpr int kBannerLeft = 15, kBannerTop = 4, kBannerRight = 63, kBannerBottom = 18;
constexpr int kHelpLeft = 3, kHelpTop = 1, kHelpRight = 75, kHelpBottom = 23;
constexpr std::string_view kHelpTitleBeforeVersion = " -------- KORVIAN Version ";
constexpr std::string_view kHelpTitleAfterVersion = " - Hilfe -------------------";

// The key table of the help window: rows 1 to 12, then the callsign row, then rows 14 to 19.
constexpr std::string_view kHelpKeyRows[] = {
    "ALT-B = Sende BREAK           ALT-",
    "ALT-C = Sende Konfigurierung  ALT-",
    "ALT-D = Sende PC-Zeit an TNC  ALT-",
    "ALT-E = EDITOR [...]          ALT-",
    "ALT-F = Farben                ALT-",
    "ALT-I = EDITOR [LOG-Datei]    ALT-",
    "ALT-K = Local Echo[Ein/Aus]   ALT-",
    "ALT-L = LOG-Datei [Ein/Aus]   ALT-",
    "ALT-M = Starte MAKRO-Datei    ALT-N = Klingel   [Ein/Aus]",
    "ALT-P = Portparameter         ALT-",
    "ALT-R = Remote    [Ein/Aus]   ALT-",
    "ALT-S = Sende Datei           ALT-",
};
constexpr std::string_view kHelpRowsAfterCallsign[] = {
    "ALT-X = DOS",
    "",
    "ShF 1,2,3 = Stream A,B,C : TAPR Streamswitch = $7F Default",
    "",
    "Weitere Befehle f\x81r TNC2 sind dem TAPR Handbuch zu entnehmen",
    "",
};

// Waits for a key, or for the host's request to quit, which the terminal loop then acts
// on; whether a key is waiting.
bool WaitForKeyOrQuit() {
  while (!pc::KeyPressed()) {
    if (pc::HostQuitRequested()) return false;
  }
  return true;
}

void WriteLine(std::string_view text) {
  pc::WriteText(text);
  pc::WriteLn();
}

}  // namespace

void PaintBackdrop() {
  uint8_t* cell = screen::ScreenMemory();
  for (int i = 0; i < pc::kScreenColumns * pc::kScreenRows; ++i, cell += 2) {
    cell[0] = kBackdropChar;
    cell[1] = kBackdropAttr;
  }
}

void ShowBanner() {
  PaintBackdrop();
  screen::PopupWindow window;
  screen::OpenPopup(window, kBannerLeft, kBannerTop, kBannerRight, kBannerBottom, core::Text(),
                    screen::AttrOf(core::Settings.StatusColors));
  screen::CursorOff();
  pc::GotoXY(4, 3);
  pc::WriteText("         KORVIAN Version ");
  pc::WriteText(kVersion);
  pc::WriteLn();
  pc::GotoXY(4, 11);
  pc::WriteText("    Universelles  Terminalprogramm");
  pc::GotoXY(4, 12);
  pc::WriteText("          f\x81r Packet Radio");
  // The key is left waiting: the terminal loop takes it as its first key.
  WaitForKeyOrQuit();
  screen::ClosePopup(window);
  screen::CursorOn();
}

void ShowHelp() {
  screen::PopupWindow window;
  screen::OpenPopup(window, kHelpLeft, kHelpTop, kHelpRight, kHelpBottom,
                    core::Text(kHelpTitleBeforeVersion) + kVersion + kHelpTitleAfterVersion,
                    screen::AttrOf(core::Settings.StatusColors));
  screen::CursorOff();
  for (std::string_view text : kHelpKeyRows) WriteLine(text);
  pc::WriteText("ALT-T = Sende 73 de ");
  pc::WriteText(core::Settings.MyCall.View());
  WriteLine(" ,Zeit & Datum");
  for (std::string_view text : kHelpRowsAfterCallsign) WriteLine(text);
  // The last row ends without a line end: when long paths wrap it onto the window's last
  // row, a line end there would scroll the first row of the help out of the window.
  pc::WriteText("LOGDATEI: ");
  pc::WriteText(core::Settings.LogDir.View());
  pc::WriteText(core::Settings.LogName.View());
  pc::WriteText("  EDITOR: ");
  pc::WriteText(core::Settings.EditorPath.View());
  // One key code closes the window; of an extended key the scan code stays waiting.
  if (WaitForKeyOrQuit()) pc::ReadKey();
  screen::CursorOn();
  screen::ClosePopup(window);
}

}  // namespace app
