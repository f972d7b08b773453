// Sends a text file to the TNC character by character, as if it were typed (the LF of a
// CR LF left out, an LF alone sent as the CR it stands for), obeying XOFF and XON that the TNC
// sends as data, and closes the transfer with the greeting line and an end text. Used by ALT-S, the
// remote requests and TRANSMIT:.
//
// The TNC is not held while the file goes out: what it sends meanwhile is handed to the
// program as it comes, so the other station's text flows and its TNC never has to refuse
// our frames. The TNC's texts are watched for the end of the link: after it nothing more of
// the file goes out (a TNC-2 would send the rest as unconnected frames to everyone, or take
// it as commands), neither the greeting nor the end text.
#include "ops/file_send.h"

#include <cstdint>

#include "core/link_end.h"
#include "core/remote_scanner.h"
#include "core/settings.h"
#include "link/serial.h"
#include "ops/tnc_config.h"
#include "ops/transfer_echo.h"
#include "output/output.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cpu.h"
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
// The TNC-2's CANLINE: the line typed so far is forgotten, not sent.
constexpr uint8_t kCancelLine = 0x18;

TransferHooks hooks;

// One transfer as it goes.
struct Transfer {
  TransferStart start = TransferStart::kReceivedText;
  bool tncReady = true;      // no XOFF of the TNC (as data) waits for its XON
  bool lineStarted = false;  // characters went out since the last CR
  uint32_t count = 0;        // characters read from the file
  bool running = false;
};
Transfer transfer;

bool Stoppable() {
  return transfer.start == TransferStart::kKeyCommand;
}

bool TncHeldAround() {
  return transfer.start != TransferStart::kReceivedText;
}

// Takes what the TNC has sent: its XOFF and XON as data pace the file, and every byte goes
// on to the program. Whether the link has ended.
bool TakeReceived() {
  bool linkEnded = false;
  while (serial::RxCount() > 0) {
    const uint8_t b = serial::ReadByte();
    if (b == ascii::kXoff) transfer.tncReady = false;
    if (b == ascii::kXon) transfer.tncReady = true;
    if (core::NoteReceivedFromTnc(b)) linkEnded = true;
    if (hooks.received != nullptr) {
      hooks.received(b);
    } else {
      core::NoteDroppedByte(b);
    }
  }
  return linkEnded;
}

TransferKeys LookAtKeys() {
  if (hooks.keys != nullptr) return hooks.keys(Stoppable());
  return pc::HostQuitRequested() ? TransferKeys::kProgramEnd : TransferKeys::kGoOn;
}

// Offers the character until it goes out, with what came in and the keys looked at before
// every offer. A waiting key ends a wait for the TNC's XON where the operator cannot stop
// the transfer (the character due then goes out), and stays for the terminal loop.
TransferEnd SendFileChar(uint8_t ch) {
  for (;;) {
    if (TakeReceived()) return TransferEnd::kLinkEnded;
    switch (LookAtKeys()) {
      case TransferKeys::kStop:
        return TransferEnd::kStopped;
      case TransferKeys::kProgramEnd:
        return TransferEnd::kProgramEnd;
      case TransferKeys::kGoOn:
        break;
    }
    const bool mayGo = transfer.tncReady || (!Stoppable() && pc::KeysWaiting() > 0);
    if (mayGo && output::OfferChar(ch)) {
      NoteFileCharSent(ch);
      transfer.lineStarted = ch != ascii::kCr;
      return TransferEnd::kSent;
    }
    pc::Idle();
  }
}

// Sends the characters of the open file, counting those read. A read that fails ends the
// transfer as the end of the file does, so that the greeting and the end text still close
// it.
TransferEnd SendFileCharacters(pc::DosFile& file) {
  uint8_t previous = 0;
  while (!pc::DosEof(file)) {
    uint8_t ch = 0;
    if (pc::DosReadChar(file, ch) != pc::kDosOk) break;
    const bool lineEndOfLinux = ch == ascii::kLf && previous != ascii::kCr;
    previous = ch;
    if (lineEndOfLinux) ch = ascii::kCr;
    if (ch != ascii::kLf) {
      const TransferEnd end = SendFileChar(ch);
      if (end != TransferEnd::kSent) return end;
    }
    output::PaceDelay();
    ++transfer.count;
  }
  return TakeReceived() ? TransferEnd::kLinkEnded : TransferEnd::kSent;
}

void SendEndText() {
  output::SendLine(core::RemoteOn ? core::Text(kRemoteEndText) : core::Settings.BbsEnd);
}

// The greeting and the end text, each only while the link lasts.
TransferEnd CloseTransfer() {
  SendGreeting();
  if (TakeReceived()) return TransferEnd::kLinkEnded;
  SendEndText();
  return TransferEnd::kSent;
}

void WriteCount(const core::Text& name) {
  pc::WriteNumber(static_cast<long>(transfer.count));
  pc::WriteText(" Zeichen aus ");
  pc::WriteText(name.View());
}

void WriteReport(TransferEnd end, const core::Text& name) {
  if (pc::WhereX() != 1) pc::WriteLn();  // after text received meanwhile
  if (end == TransferEnd::kSent) {
    pc::WriteText(">> ");
    WriteCount(name);
    pc::WriteText(" an TNC gesendet");
    pc::WriteLn();
    pc::WriteLn();
    pc::WriteText(
        ">> Datei\x81"
        "bertragung beendet !");
    pc::WriteLn();
    return;
  }
  pc::WriteText(
      ">> \x9A"
      "bertragung abgebrochen: ");
  pc::WriteText(end == TransferEnd::kStopped ? "mit Esc gestoppt (" : "Verbindung beendet (");
  WriteCount(name);
  pc::WriteText(")");
  pc::WriteLn();
}

// The end of a transfer cut short: the part of a line that the TNC holds is forgotten, so
// that it goes neither to the other station nor, after the link, to everyone.
void CancelLineStarted() {
  if (transfer.lineStarted) output::SendChar(kCancelLine);
}

// Runs the open file out; the TNC held around the transfer is released while it goes
// and held again for the report.
TransferEnd SendOpenFile(pc::DosFile& file) {
  if (TncHeldAround()) output::SendChar(ascii::kXon);
  core::StartLinkEndWatch();
  StartEchoWatch();
  TransferEnd end = SendFileCharacters(file);
  pc::DosClose(file);
  if (end == TransferEnd::kSent) {
    end = CloseTransfer();
  } else {
    CancelLineStarted();
  }
  TakeReceived();  // the link's end is known by now; this is for the echo's start
  EndEchoWatch();
  if (TncHeldAround()) output::SendChar(ascii::kXoff);
  return end;
}

}  // namespace

void SetTransferHooks(const TransferHooks& newHooks) {
  hooks = newHooks;
}

TransferEnd SendFile(core::Text name, TransferStart start) {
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
    return TransferEnd::kNotOpened;
  }
  transfer = Transfer{};
  transfer.start = start;
  transfer.running = true;
  const TransferEnd end = SendOpenFile(file);
  transfer.running = false;
  if (end == TransferEnd::kProgramEnd) return end;
  WriteReport(end, name);
  pc::Delay(kReportPauseMs);
  return end;
}

bool TransferRunning() {
  return transfer.running;
}

}  // namespace ops
