// ALT-C sends the TNC configuration file KORVIAN.INI line by line, then the own callsign;
// ALT-T (and the end of every file transfer) sends the greeting line with the callsign and
// the time and date read at that moment.
#include "ops/tnc_config.h"

#include <string>

#include "core/settings.h"
#include "ops/clock_text.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"

namespace ops {

namespace {

constexpr const char* kConfigFileName = "KORVIAN.INI";
constexpr uint32_t kSettleMs = 200;
constexpr uint32_t kAfterUploadMs = 1000;
constexpr uint16_t kHighToneHz = 800;
constexpr uint16_t kLowToneHz = 400;
constexpr uint16_t kToneMs = 110;

// Sends every line of the open file followed by CR and shows a dot for each. The loop runs
// at least once, so an empty file sends one CR. A read that fails ends the upload as the
// end of the file does: the failed line is not sent.
void SendConfigLines(pc::DosFile& file) {
  do {
    std::string line;
    if (pc::DosReadLine(file, line) != pc::kDosOk) break;
    output::SendLine(core::Text(line));
    pc::WriteChar('.');
  } while (!pc::DosEof(file));
}

}  // namespace

void UploadTncConfig() {
  pc::WriteLn();
  pc::WriteText(">> Lade TNC - Konfiguration");
  pc::WriteLn();
  pc::Delay(kSettleMs);
  output::SendChar(ascii::kXoff);

  pc::DosFile file;
  if (pc::DosReset(file, kConfigFileName) != pc::kDosOk) {
    pc::WriteText("KORVIAN.INI nicht vorhanden");
    pc::WriteLn();
  } else {
    pc::WriteLn();
    SendConfigLines(file);
    pc::DosClose(file);
  }

  output::SendLine("MYCALL " + core::Settings.MyCall);

  pc::Delay(kAfterUploadMs);
  pc::WriteLn();
  output::SendChar(ascii::kXon);
  output::Tone(kHighToneHz, kToneMs);
  output::Tone(kLowToneHz, kToneMs);
}

void SendGreeting() {
  core::Text greeting = "\r73 from: ";
  greeting += core::Settings.MyCall;
  greeting += "  ";
  greeting += BuildDateTimeText();
  greeting += static_cast<char>(ascii::kCr);
  output::SendText(greeting);
}

}  // namespace ops
