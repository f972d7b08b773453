// The BIOS keyboard buffer: key codes waiting for the program, filled by the host
// terminal's input (and by tests), and the ALT-X that a host request to quit delivers.
#include "platform/keyboard.h"

#include <deque>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/event_loop.h"
#include "platform/host.h"
#include "platform/machine_internal.h"
#include "platform/screen_internal.h"

namespace pc {

namespace {

constexpr uint8_t kExtendedKey = 0;
constexpr uint8_t kScanAltX = 45;
// Keys beyond this are dropped, as the BIOS buffer drops them (with room to spare for a
// paste). A batch is taken whole or not at all, so an extended key is never cut in two.
constexpr size_t kBufferCodes = 4096;

// A quit asked for by the host comes again as ALT-X at this interval while it is pending.
constexpr uint64_t kQuitRepeatUs = 200000;

struct Keyboard {
  std::deque<uint8_t> codes;
  bool quitDelivered = false;
  uint64_t quitDeliveredUs = 0;
};

Keyboard keyboard;

// A quit asked for by the host (SIGTERM, SIGHUP) arrives as ALT-X, and again while the
// keyboard is empty a moment later, so that a window which takes one key (the help window)
// does not keep the program from its orderly stop. The pause between them lets the waits
// of a dialog that ignores ALT-X run (and the host's forced end come) instead of spinning.
void DeliverHostQuit() {
  if (!HostQuitRequested() || !keyboard.codes.empty()) return;
  const uint64_t nowUs = NowUs();
  if (keyboard.quitDelivered && nowUs - keyboard.quitDeliveredUs < kQuitRepeatUs) return;
  keyboard.quitDelivered = true;
  keyboard.quitDeliveredUs = nowUs;
  WakeAt(nowUs + kQuitRepeatUs);
  keyboard.codes.push_back(kExtendedKey);
  keyboard.codes.push_back(kScanAltX);
}

bool CodeWaiting() {
  ServiceMachine();
  DeliverHostQuit();
  return !keyboard.codes.empty();
}

// A look at an empty keyboard rests until something happens: a key, a received byte, a
// signal, a timer something asked for.
void WaitForKeyEvent() {
  WaitForEvent(kUntilEvent);
}

}  // namespace

namespace internal {

void ResetKeyboard() {
  keyboard = Keyboard{};
}

}  // namespace internal

namespace {
const bool kResetRegistered = (internal::AddResetHook(&internal::ResetKeyboard), true);
}  // namespace

bool KeyPressed() {
  if (CodeWaiting()) return true;
  WaitForKeyEvent();
  return CodeWaiting();
}

uint8_t ReadKey() {
  while (!CodeWaiting()) WaitForKeyEvent();
  const uint8_t code = keyboard.codes.front();
  keyboard.codes.pop_front();
  return code;
}

void PushKeys(std::string_view codes) {
  if (keyboard.codes.size() + codes.size() > kBufferCodes) return;
  for (char c : codes) keyboard.codes.push_back(static_cast<uint8_t>(c));
}

void PushExtendedKey(uint8_t scanCode) {
  if (keyboard.codes.size() + 2 > kBufferCodes) return;
  keyboard.codes.push_back(kExtendedKey);
  keyboard.codes.push_back(scanCode);
}

size_t KeysWaiting() {
  return keyboard.codes.size();
}

}  // namespace pc
