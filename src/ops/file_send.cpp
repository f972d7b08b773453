// Sends a text file to the TNC character by character, as if it were typed (the LF of a
// CR LF left out, an LF alone sent as the CR it stands for), obeying XOFF and XON that the TNC
// sends as data, and closes the transfer with the greeting line and an end text. Used by ALT-S, the
// remote requests and TRANSMIT:.
#include "ops/file_send.h"

#include <cstdint>

#include "core/remote_scanner.h"
#include "core/settings.h"
#include "link/serial.h"
#include "ops/tnc_config.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "screen/input.h"

namespace ops {

namespace {

constexpr uint32_t kSettleMs = 200;
constexpr uint32_t kReportPauseMs = 1000;
// A name shorter than this makes the transfer ask for one (ALT-S passes a single blank).
constexpr size_t kShortestName = 2;
constexpr const char* kRemoteEndText = "ENDE Remote-File Transfer";

// Sends the characters of the open file; returns how many were read. A read that fails
// ends the transfer as the end of the file does, so that the greeting and the end text
// still close it.
uint32_t SendFileCharacters(pc::DosFile& file) {
  uint32_t count = 0;
  uint8_t previous = 0;
  while (!pc::DosEof(file)) {
    uint8_t ch = 0;
    if (pc::DosReadChar(file, ch) != pc::kDosOk) break;
    const bool lineEndOfLinux = ch == ascii::kLf && previous != ascii::kCr;
    previous = ch;
    if (lineEndOfLinux) ch = ascii::kCr;
    // A key that ends the wait for the TNC's XON lets the character due go out now.
    CheckTncFlow();
    if (ch != ascii::kLf) output::SendChar(ch);
    output::PaceDelay();
    ++count;
  }
  return count;
}

void SendEndText() {
  output::SendLine(core::RemoteOn ? core::Text(kRemoteEndText) : core::Settings.BbsEnd);
}

void WriteReport(uint32_t count, const core::Text& name) {
  pc::WriteText(">> ");
  pc::WriteNumber(static_cast<long>(count));
  pc::WriteText(" Zeichen aus ");
  pc::WriteText(name.View());
  pc::WriteText(" an TNC gesendet");
  pc::WriteLn();
  pc::WriteLn();
  pc::WriteText(
      ">> Datei\x81"
      "bertragung beendet !");
  pc::WriteLn();
}

}  // namespace

void SendFile(core::Text name) {
  pc::Delay(kSettleMs);
  pc::WriteLn();
  pc::WriteLn();
  if (name.Length() < kShortestName) {
    pc::WriteText("[ SENDE ASCII-Text: ");
    screen::InputLine(name, static_cast<uint8_t>(pc::WhereX()));
  }

  pc::DosFile file;
  if (pc::DosReset(file, name.View()) != pc::kDosOk) {
    pc::WriteText("Fehler mit ASCII-Datei ");
    pc::WriteLn();
    pc::Delay(kReportPauseMs);
    pc::Delay(kReportPauseMs);
    return;
  }
  uint32_t count = SendFileCharacters(file);
  pc::DosClose(file);

  SendGreeting();
  SendEndText();
  WriteReport(count, name);
  pc::Delay(kReportPauseMs);
}

bool CheckTncFlow() {
  // Every byte taken here is dropped (the remote scanner only learns that it came); only its
  // effect as XOFF or XON counts. The last of them decides, also when both arrive in one
  // burst, so that an XON that came with the XOFF is not lost and the transfer does not
  // wait for a second one.
  bool ready = true;
  for (;;) {
    while (serial::RxCount() > 0) {
      uint8_t b = serial::ReadByte();
      if (b == ascii::kXoff) ready = false;
      if (b == ascii::kXon) ready = true;
      core::NoteDroppedByte(b);
    }
    // A waiting key ends the wait for XON; it stays unread for the terminal loop. So does
    // the host's request to quit.
    if (ready || pc::KeyPressed() || pc::HostQuitRequested()) return ready;
  }
}

}  // namespace ops
