// The terminal loop: one key per pass to the TNC (or to a key command), then every byte
// waiting in the receive ring to the screen, the remote scanner and the log. It never
// blocks on either side.
#include "app/terminal.h"

#include "app/remote_requests.h"
#include "core/remote_scanner.h"
#include "core/settings.h"
#include "link/serial.h"
#include "ops/log_file.h"
#include "output/output.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/video.h"
#include "status/status_line.h"

namespace app {

uint8_t LastKey = 0;
uint8_t EchoAttr = 0;
uint8_t RecvAttr = 0;

namespace {

constexpr uint8_t kExtendedKey = 0;
constexpr int kBellRounds = 8;
constexpr uint16_t kBellHighHz = 1200;
constexpr uint16_t kBellLowHz = 600;
constexpr uint16_t kBellToneMs = 20;

// An extended key: the TNC is held with XOFF while the command runs in the message
// colours, and afterwards the status line, the terminal window, the cursor and the flow
// come back.
void RunKeyCommand() {
  output::SendChar(core::kXoff);
  const int column = pc::WhereX();
  const int row = pc::WhereY();
  screen::SetColors(core::Settings.MsgColors.Fg, core::Settings.MsgColors.Bg);
  LastKey = pc::ReadKey();
  KeyCommand(LastKey);
  status::DrawStatusLine();
  output::TerminalWindow();
  pc::GotoXY(column, row);
  output::SendChar(core::kXon);
}

void HandleKey() {
  LastKey = pc::ReadKey();
  if (LastKey != kExtendedKey) {
    output::SendChar(LastKey);
  } else {
    RunKeyCommand();
  }
  if (core::LocalEcho) {
    pc::WriteChar(LastKey);
    if (LastKey == core::kCr) pc::WriteLn();
  }
}

void SoundBell() {
  for (int round = 0; round < kBellRounds; ++round) {
    output::Tone(kBellHighHz, kBellToneMs);
    output::Tone(kBellLowHz, kBellToneMs);
  }
}

void HandleReceivedByte(uint8_t b) {
  if (b == core::kBel && core::BellOn) SoundBell();
  if (b != 0) {
    if (b == LastKey) {
      // The TNC's echo of our own typing: shown in the echo colours, not scanned.
      pc::SetTextAttr(EchoAttr);
      pc::WriteChar(b);
      pc::SetTextAttr(RecvAttr);
    } else {
      pc::WriteChar(b);
      ActOnRemoteRequest(core::ScanRemoteByte(b));
    }
  }
  if (core::LogOn) ops::LogWriteByte(b);
}

}  // namespace

void TerminalLoop() {
  core::ResetRemoteScanner();
  screen::SetColors(core::Settings.TxColors.Fg, core::Settings.TxColors.Bg);
  EchoAttr = pc::TextAttr();
  output::TerminalWindow();
  RecvAttr = pc::TextAttr();
  output::SendText(core::DayCommand);
  pc::ClrScr();
  output::SendChar(core::kCr);
  do {
    if (pc::KeyPressed()) HandleKey();
    while (link::RxCount() > 0) HandleReceivedByte(link::ReadByte());
    if (core::LogOn) ops::LogBurstEnded();
  } while (!core::QuitRequested);
  output::SendChar(core::kXoff);
}

}  // namespace app
