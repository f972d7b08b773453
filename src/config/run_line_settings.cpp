// The command line's settings for the run in the program's settings: the line settings in
// the letters that ALT-P takes, parity G(erade), U(ngerade), K(eine), handshake
// S(oftware), H(ardware), K(ein); the callsign as line 18 of KORVIAN.DEF holds it.
#include "config/run_line_settings.h"

#include "core/settings.h"
#include "platform/run_line_settings.h"

namespace config {

namespace {

char ParityLetter(pc::LineParity parity) {
  switch (parity) {
    case pc::LineParity::kEven:
      return 'G';
    case pc::LineParity::kOdd:
      return 'U';
    case pc::LineParity::kNone:
      break;
  }
  return 'K';
}

char HandshakeLetter(pc::LineFlow flow) {
  switch (flow) {
    case pc::LineFlow::kSoft:
      return 'S';
    case pc::LineFlow::kHard:
      return 'H';
    case pc::LineFlow::kNone:
      break;
  }
  return 'K';
}

}  // namespace

void TakeRunLineSettings() {
  const pc::RunLineSettings& given = pc::LineSettingsForRun();
  core::SettingsRecord& settings = core::Settings;
  if (given.baud) settings.Baud = *given.baud;
  if (given.dataBits) settings.DataBits = *given.dataBits;
  if (given.parity) settings.Parity = ParityLetter(*given.parity);
  if (given.stopBits) settings.StopBits = *given.stopBits;
  if (given.flow) settings.Handshake = HandshakeLetter(*given.flow);
  if (given.call) settings.MyCall = *given.call;
}

}  // namespace config
