// Everything the program sends to the TNC passes through SendChar: the byte is offered to
// the driver until the handshake lets it through, so it goes out exactly once, and a pause
// follows it. Also the speaker tone and the terminal window.
#include "output/output.h"

#include "core/link_end.h"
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

HeldWork heldWork = nullptr;
bool held = false;

// Marks a SendChar that waits for the line, and puts the mark of an outer one back when it
// is done (the held work may send, and wait, in its turn), also when the program's end
// leaves the wait for good.
class HeldMark {
 public:
  HeldMark() : outer_(held) {}
  ~HeldMark() { held = outer_; }
  HeldMark(const HeldMark&) = delete;
  HeldMark& operator=(const HeldMark&) = delete;

 private:
  bool outer_;
};

// While the line holds us (XOFF, CTS/DSR off, a transmitter that does not empty) the host
// CPU rests between offers, and the program's held work runs at every wake-up.
void OfferUntilSent(uint8_t ch) {
  HeldMark mark;
  while (!serial::WriteByte(ch)) {
    held = true;
    if (heldWork != nullptr) heldWork();
    pc::Idle();
  }
  core::NoteSentToTnc(ch);
}

}  // namespace

void SendChar(uint8_t ch) {
  OfferUntilSent(ch);
  PaceDelay();
}

bool SendCharWithin(uint8_t ch, uint32_t ms) {
  const uint64_t deadlineUs = pc::NowUs() + uint64_t{ms} * 1000;
  while (!serial::WriteByte(ch)) {
    if (pc::NowUs() >= deadlineUs) return false;
    pc::Idle();
  }
  core::NoteSentToTnc(ch);
  PaceDelay();
  return true;
}

bool OfferChar(uint8_t ch) {
  if (!serial::WriteByte(ch)) return false;
  core::NoteSentToTnc(ch);
  PaceDelay();
  return true;
}

void SetHeldWork(HeldWork work) {
  heldWork = work;
}

bool SendHeld() {
  return held;
}

void SendText(core::Text s) {
  for (size_t i = 0; i < s.Length(); ++i) SendChar(s[i]);
}

void SendLine(core::Text s) {
  SendText(s);
  SendChar(ascii::kCr);
}

void SendReturn() {
  SendChar(ascii::kCr);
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
