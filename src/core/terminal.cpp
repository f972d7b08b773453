// The terminal loop: one key per pass to the TNC (or to a key command), then every byte
// waiting in the receive ring to the screen, the remote scanner and the log. It never
// blocks on either side.
#include "core/terminal.h"

#include "core/output.h"
#include "core/remote.h"
#include "core/settings.h"
#include "core/status_line.h"
#include "link/serial.h"
#include "ops/log_file.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/video.h"

namespace core {

uint8_t LastKey = 0;
uint8_t EchoAttr = 0;
uint8_t RecvAttr = 0;

namespace {

constexpr uint8_t kExtendedKey = 0;
constexpr uint8_t kBell = 7;
constexpr int kBellRounds = 8;
constexpr uint16_t kBellHighHz = 1200;
constexpr uint16_t kBellLowHz = 600;
constexpr uint16_t kBellToneMs = 20;

// An extended key: the TNC is held with XOFF while the command runs in the message
// colours, and afterwards the status line, the terminal window, the cursor and the flow
// come back.
void RunKeyCommand() {
  SendChar(kXoff);
  const int column = pc::WhereX();
  const int row = pc::WhereY();
  screen::SetColors(Settings.MsgColors.Fg, Settings.MsgColors.Bg);
  LastKey = pc::ReadKey();
  KeyCommand(LastKey);
  DrawStatusLine();
  TerminalWindow();
  pc::GotoXY(column, row);
  SendChar(kXon);
}

void HandleKey() {
  LastKey = pc::ReadKey();
  if (LastKey != kExtendedKey) {
    SendChar(LastKey);
  } else {
    RunKeyCommand();
  }
  if (LocalEcho) {
    pc::WriteChar(LastKey);
    if (LastKey == kCr) pc::WriteLn();
  }
}

void SoundBell() {
  for (int round = 0; round < kBellRounds; ++round) {
    Tone(kBellHighHz, kBellToneMs);
    Tone(kBellLowHz, kBellToneMs);
  }
}

void HandleReceivedByte(uint8_t b) {
  if (b == kBell && BellOn) SoundBell();
  if (b != 0) {
    if (b == LastKey) {
      // The TNC's echo of our own typing: shown in the echo colours, not scanned.
      pc::SetTextAttr(EchoAttr);
      pc::WriteChar(b);
      pc::SetTextAttr(RecvAttr);
    } else {
      pc::WriteChar(b);
      ScanRemoteByte(b);
    }
  }
  if (LogOn) ops::LogWriteByte(b);
}

}  // namespace

void TerminalLoop() {
  ResetRemoteScanner();
  screen::SetColors(Settings.TxColors.Fg, Settings.TxColors.Bg);
  EchoAttr = pc::TextAttr();
  TerminalWindow();
  RecvAttr = pc::TextAttr();
  SendText(DayCommand);
  pc::ClrScr();
  SendChar(kCr);
  do {
    if (pc::KeyPressed()) HandleKey();
    while (link::RxCount() > 0) HandleReceivedByte(link::ReadByte());
    if (LogOn) ops::LogBurstEnded();
  } while (!QuitRequested);
  SendChar(kXoff);
}

}  // namespace core
