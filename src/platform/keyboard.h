// The PC keyboard as the BIOS delivers it: key codes one at a time. A plain key gives its
// character (1..255, CP437); an extended key gives 0 and then its scan code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc {

// Whether a key code is waiting. When nothing at all is pending it first rests until
// something happens (a key, a received byte, a signal, a timer asked for), so a program that
// asks in a loop costs nothing while idle; in tests it calls the idle hook and lets virtual
// time pass.
bool KeyPressed();
// Takes the next key code, waiting (and servicing the devices) until there is one.
uint8_t ReadKey();

// The BIOS buffer holds this many keys (a plain or an extended key each). A key typed
// into a full buffer is lost, and the speaker beeps.
constexpr size_t kKeyBufferKeys = 15;

// The code an extended key gives before its scan code.
constexpr uint8_t kExtendedKey = 0;

// The keyboard intercept (the BIOS's INT 15h function 4Fh): the program's function sees
// every extended key as it is typed, before it goes into the buffer, also when the buffer
// is full; a key it takes (returning true) is not stored. None by default.
using KeyIntercept = bool (*)(uint8_t scanCode);
void SetKeyIntercept(KeyIntercept intercept);

// Whether the extended key with this scan code waits anywhere in the buffer (a look at the
// BIOS's buffer in its data area; nothing is taken).
bool ExtendedKeyWaiting(uint8_t scanCode);

// Tests: keys typed, key by key into the buffer.
void PushKeys(std::string_view codes);
void PushExtendedKey(uint8_t scanCode);
// The host terminal: the keys of one read. A key typed alone goes into the buffer as typed
// keys do; the keys of a paste (more than one key at once) wait here and are typed in as
// the buffer has room, in order, and so are keys typed while a paste waits. The intercept
// sees every extended key when it comes. A character that CP437 lacks (kKeyWithoutCharacter)
// is no key: the keyboard beeps for it.
void PushHostKeys(std::string_view codes);
// Key codes waiting (an extended key counts two), and the keys there is still room for.
size_t KeysWaiting();
size_t KeyRoom();

// Turns the bytes a host terminal sends into PC key codes: UTF-8 letters that CP437 has
// become their CP437 codes (one it lacks becomes 0, kKeyWithoutCharacter), ESC + letter is
// ALT-letter, xterm-style sequences are the function and cursor keys. Keeps its state across
// calls, so a sequence split between two reads decodes the same. A lone ESC is given out by
// Flush() when no letter followed it within FlushDelayUs(): the short rest of a sequence,
// so that Esc is the Esc key at once and ALT is what the terminal sends with it; with the
// Esc prefix on, about a second, so that Esc and then a letter typed by hand is ALT-letter.
// ESC ESC is one Esc after the short rest of a sequence.
class KeyDecoder {
 public:
  // Where terminals disagree: the shifted function keys as ESC [ n ~ without a modifier.
  // xterm-style terminals send modifiers (ESC [ 1 ; 2 P); rxvt and the Linux console
  // number the shifted keys on, each in its own way.
  enum class FunctionKeyForm : uint8_t { kXterm, kRxvt, kLinux };
  void SetFunctionKeyForm(FunctionKeyForm form) { form_ = form; }
  // For terminals that keep ALT for their own menus: Esc, then a letter within about a
  // second, is the ALT key.
  void SetEscapePrefix(bool on) { escapePrefix_ = on; }

  void Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& codes);
  void Flush(std::vector<uint8_t>& codes);
  bool Pending() const { return !pending_.empty(); }
  // How long after the last byte the pending ones are to be flushed: a few tens of
  // milliseconds for the rest of a terminal's sequence, a lone ESC included; about a second
  // for a lone ESC with the Esc prefix on (Esc and a letter typed by hand).
  uint64_t FlushDelayUs() const;
  static constexpr uint64_t kEscapeByHandUs = 1000000;
  static constexpr uint64_t kSequenceRestUs = 40000;

 private:
  size_t DecodeOne(size_t at, bool flushing, std::vector<uint8_t>& codes);
  size_t DecodeEscape(size_t at, bool flushing, std::vector<uint8_t>& codes);
  size_t DecodeHighByte(size_t at, bool flushing, std::vector<uint8_t>& codes);
  void DecodeBuffered(bool flushing, std::vector<uint8_t>& codes);

  std::vector<uint8_t> pending_;
  FunctionKeyForm form_ = FunctionKeyForm::kXterm;
  bool afterCarriageReturn_ = false;  // an LF right after a CR is the same Enter
  bool escapePrefix_ = false;
};

}  // namespace pc
