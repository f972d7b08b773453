// The commands of the extended keys: ALT letters and Shift-F1 to F3, by scan code. A scan
// code without a command does nothing.
#include "app/info_screens.h"
#include "app/program.h"
#include "app/terminal.h"
#include "config/colour_dialog.h"
#include "config/port_dialog.h"
#include "core/settings.h"
#include "link/serial.h"
#include "macro/runner.h"
#include "ops/editor.h"
#include "ops/file_send.h"
#include "ops/log_file.h"
#include "ops/tnc_config.h"
#include "output/output.h"

namespace app {

namespace {

constexpr uint8_t kAltE = 18;
constexpr uint8_t kAltR = 19;
constexpr uint8_t kAltT = 20;
constexpr uint8_t kAltI = 23;
constexpr uint8_t kAltP = 25;
constexpr uint8_t kAltS = 31;
constexpr uint8_t kAltD = 32;
constexpr uint8_t kAltF = 33;
constexpr uint8_t kAltH = 35;
constexpr uint8_t kAltK = 37;
constexpr uint8_t kAltL = 38;
constexpr uint8_t kAltC = 46;
constexpr uint8_t kAltB = 48;
constexpr uint8_t kAltN = 49;
constexpr uint8_t kAltM = 50;
constexpr uint8_t kShiftF1 = 84;
constexpr uint8_t kShiftF2 = 85;
constexpr uint8_t kShiftF3 = 86;

}  // namespace

void KeyCommand(uint8_t scan) {
  switch (scan) {
    case kAltE:
      ops::EditFile();
      break;
    case kAltR:
      core::RemoteOn = !core::RemoteOn;
      break;
    case kAltT:
      ops::SendGreeting();
      break;
    case kAltI:
      ops::EditLog();
      break;
    case kAltP:
      config::PortParameterDialog();
      OpenTncPortOrEnd();
      break;
    case kAltS:
      ops::SendFile(" ");  // a blank name makes it ask for the file
      break;
    case kAltD:
      output::SendText(core::DayCommand);  // the command built at start, not rebuilt
      break;
    case kAltF:
      config::ColourDialog();
      break;
    case kAltH:
      ShowHelp();
      break;
    case kAltK:
      core::LocalEcho = !core::LocalEcho;
      break;
    case kAltL:
      ops::ToggleLog();
      break;
    case kAltX:
      core::QuitRequested = true;
      break;
    case kAltC:
      ops::UploadTncConfig();
      break;
    case kAltB:
      link::SendBreak(link::kBreakMs);
      break;
    case kAltN:
      core::BellOn = !core::BellOn;
      break;
    case kAltM:
      if (!macro::RunMacro()) EndAfterMacroReadError();
      break;
    case kShiftF1:
      output::SendText("|A");
      break;
    case kShiftF2:
      output::SendText("|B");
      break;
    case kShiftF3:
      output::SendText("|C");
      break;
    default:
      break;
  }
}

}  // namespace app
