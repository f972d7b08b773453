// Everything the program sends to the TNC passes through SendChar: the byte is offered to
// the driver until the handshake lets it through, so it goes out exactly once, and a pause
// follows it. Also the speaker tone and the terminal window.
#include "output/output.h"

#include "core/settings.h"
#include "link/serial.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/cpu.h"
#include "platform/speaker.h"
#include "screen/video.h"

namespace output {

namespace {

// One DelayCount step of the pause after each byte sent: the default 80 gives 80 us,
// far below the 1.04 ms one character takes at 9600 bit/s.
constexpr uint32_t kPaceUsPerCount = 1;

constexpr int kTerminalLeft = 1;
constexpr int kTerminalTop = 1;
constexpr int kTerminalRight = 80;
constexpr int kTerminalBottom = 24;

}  // namespace

void SendChar(uint8_t ch) {
  // While the TNC holds us (XOFF, or CTS/DSR off) the host CPU rests between offers.
  while (!link::WriteByte(ch)) pc::Idle();
  PaceDelay();
}

void SendText(core::Text s) {
  for (size_t i = 0; i < s.Length(); ++i) SendChar(s[i]);
}

void SendLine(core::Text s) {
  SendText(s);
  SendChar(core::kCr);
}

void SendReturn() {
  SendChar(core::kCr);
  PaceDelay();
}

void SendControl(char letter) {
  SendChar(static_cast<uint8_t>(static_cast<uint8_t>(letter) - 64));
  PaceDelay();
}

void PaceDelay() {
  if (core::Settings.DelayCount < 1) return;
  pc::DelayUs(static_cast<uint32_t>(core::Settings.DelayCount) * kPaceUsPerCount);
}

void Tone(uint16_t freq, uint16_t ms) {
  pc::Sound(freq);
  pc::Delay(ms);
  pc::NoSound();
}

void TerminalWindow() {
  screen::SetColors(core::Settings.RxColors.Fg, core::Settings.RxColors.Bg);
  pc::Window(kTerminalLeft, kTerminalTop, kTerminalRight, kTerminalBottom);
}

}  // namespace output
