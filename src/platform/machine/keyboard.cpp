// The BIOS keyboard buffer: the keys waiting for the program, filled by the host terminal's
// input (and by tests), with the beep of a full buffer and the program's keyboard intercept.
#include "platform/keyboard.h"

#include <deque>
#include <iterator>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/machine/event_loop.h"
#include "platform/machine/host_keys.h"
#include "platform/machine/machine_internal.h"
#include "platform/speaker.h"

namespace pc {

namespace {

// The BIOS's beep for a key that finds the buffer full, and for a typed character that CP437
// lacks.
constexpr SoundStep kFullBufferBeep[] = {{896, 120}};
// Codes of a paste beyond this are lost, with the beep of a full buffer.
constexpr size_t kPasteCodes = 4096;

struct Keyboard {
  std::deque<uint8_t> codes;  // an extended key as 0 and its scan code
  size_t keys = 0;
  bool scanCodeNext = false;   // the 0 of an extended key is read, its scan code not yet
  std::deque<uint8_t> pasted;  // keys of the host waiting for room in the buffer
  KeyIntercept intercept = nullptr;
};

Keyboard keyboard;

void Beep() {
  PlaySound(kFullBufferBeep, std::size(kFullBufferBeep));
}

size_t KeyLength(const std::deque<uint8_t>& codes) {
  return codes.front() == kExtendedKey && codes.size() > 1 ? 2 : 1;
}

// Types in the waiting keys of a paste while the buffer has room.
void TypePasted() {
  auto& pasted = keyboard.pasted;
  while (!pasted.empty() && keyboard.keys < kKeyBufferKeys) {
    const auto end = pasted.begin() + static_cast<std::ptrdiff_t>(KeyLength(pasted));
    keyboard.codes.insert(keyboard.codes.end(), pasted.begin(), end);
    pasted.erase(pasted.begin(), end);
    ++keyboard.keys;
  }
}

bool CodeWaiting() {
  ServiceMachine();
  TypePasted();
  return !keyboard.codes.empty();
}

// A look at an empty keyboard rests until something happens: a key, a received byte, a
// signal, a timer something asked for.
void WaitForKeyEvent() {
  WaitForEvent(kUntilEvent);
}

// One key typed: stored when there is room, otherwise lost with a beep. A key stored is
// news for a wait (a lone Esc given out by the host's idle work wakes no descriptor).
void Store(const uint8_t* codes, size_t count) {
  if (keyboard.keys >= kKeyBufferKeys) {
    Beep();
    return;
  }
  keyboard.codes.insert(keyboard.codes.end(), codes, codes + count);
  ++keyboard.keys;
  internal::NoteActivity();
}

void TypeExtendedKey(uint8_t scanCode) {
  if (keyboard.intercept != nullptr && keyboard.intercept(scanCode)) return;
  const uint8_t codes[] = {kExtendedKey, scanCode};
  Store(codes, 2);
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
  // A key is taken from the buffer with its last code: the scan code of an extended key.
  const bool lastCode = code != kExtendedKey || keyboard.scanCodeNext;
  keyboard.scanCodeNext = !lastCode;
  if (lastCode) --keyboard.keys;
  return code;
}

void SetKeyIntercept(KeyIntercept intercept) {
  keyboard.intercept = intercept;
}

bool ExtendedKeyWaiting(uint8_t scanCode) {
  const auto& codes = keyboard.codes;
  size_t i = 0;
  // A key whose 0 the program has read is still waiting until its scan code is read.
  if (keyboard.scanCodeNext && !codes.empty()) {
    if (codes.front() == scanCode) return true;
    i = 1;
  }
  for (; i < codes.size(); ++i) {
    if (codes[i] != kExtendedKey) continue;
    if (i + 1 < codes.size() && codes[i + 1] == scanCode) return true;
    ++i;  // the scan code of this key
  }
  return false;
}

void PushKeys(std::string_view codes) {
  for (size_t i = 0; i < codes.size(); ++i) {
    const uint8_t code = static_cast<uint8_t>(codes[i]);
    if (code == kExtendedKey && i + 1 < codes.size()) {
      TypeExtendedKey(static_cast<uint8_t>(codes[++i]));
    } else {
      Store(&code, 1);
    }
  }
}

void PushExtendedKey(uint8_t scanCode) {
  TypeExtendedKey(scanCode);
}

void PushHostKeys(std::string_view codes) {
  std::string kept;  // the keys that the intercept did not take
  size_t keys = 0;
  for (size_t i = 0; i < codes.size(); ++i) {
    ++keys;
    if (codes[i] == kExtendedKey && i + 1 < codes.size()) {
      const uint8_t scanCode = static_cast<uint8_t>(codes[++i]);
      if (scanCode == kKeyWithoutCharacter) {
        Beep();
        continue;
      }
      if (keyboard.intercept != nullptr && keyboard.intercept(scanCode)) continue;
      kept.push_back(static_cast<char>(kExtendedKey));
      kept.push_back(static_cast<char>(scanCode));
    } else {
      kept.push_back(codes[i]);
    }
  }
  if (kept.empty()) return;
  if (keys == 1 && keyboard.pasted.empty()) {
    Store(reinterpret_cast<const uint8_t*>(kept.data()), kept.size());
    return;
  }
  if (keyboard.pasted.size() + kept.size() > kPasteCodes) {
    Beep();
    return;
  }
  keyboard.pasted.insert(keyboard.pasted.end(), kept.begin(), kept.end());
  TypePasted();
}

size_t KeysWaiting() {
  return keyboard.codes.size();
}

size_t KeyRoom() {
  return keyboard.keys >= kKeyBufferKeys ? 0 : kKeyBufferKeys - keyboard.keys;
}

}  // namespace pc
