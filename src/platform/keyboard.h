// The PC keyboard as the BIOS delivers it: key codes one at a time. A plain key gives its
// character (1..255, CP437); an extended key gives 0 and then its scan code.
#pragma once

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

// Tests and the host terminal: codes put into the keyboard buffer.
void PushKeys(std::string_view codes);
void PushExtendedKey(uint8_t scanCode);
size_t KeysWaiting();

// Turns the bytes a host terminal sends into PC key codes: UTF-8 letters that CP437 has
// become their CP437 codes, ESC + letter is ALT-letter, xterm-style sequences are the
// function and cursor keys. Keeps its state across calls, so a sequence split between two
// reads decodes the same. A lone ESC is given out by Flush() when no more bytes follow.
class KeyDecoder {
 public:
  // Where terminals disagree: the shifted function keys as ESC [ n ~ without a modifier.
  // xterm-style terminals send modifiers (ESC [ 1 ; 2 P); rxvt and the Linux console
  // number the shifted keys on, each in its own way.
  enum class FunctionKeyForm : uint8_t { kXterm, kRxvt, kLinux };
  void SetFunctionKeyForm(FunctionKeyForm form) { form_ = form; }

  void Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& codes);
  void Flush(std::vector<uint8_t>& codes);
  bool Pending() const { return !pending_.empty(); }

 private:
  size_t DecodeOne(size_t at, bool flushing, std::vector<uint8_t>& codes);
  size_t DecodeEscape(size_t at, bool flushing, std::vector<uint8_t>& codes);
  size_t DecodeHighByte(size_t at, bool flushing, std::vector<uint8_t>& codes);
  void DecodeBuffered(bool flushing, std::vector<uint8_t>& codes);

  std::vector<uint8_t> pending_;
  FunctionKeyForm form_ = FunctionKeyForm::kXterm;
  bool afterCarriageReturn_ = false;  // an LF right after a CR is the same Enter
};

}  // namespace pc
