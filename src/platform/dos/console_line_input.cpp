// The console's line reading: the editing keys of a DOS runtime's line input, with a
// 128-byte line buffer that keeps the line read last for the recall keys.
//
//   32..255        appended and echoed while the line has fewer than 126 characters
//   8, 19          Backspace, Ctrl-S: the last character removed
//   27, 1          Esc, Ctrl-A: the whole line removed
//   4              Ctrl-D: the next character of the line read last appended
//   6              Ctrl-F: the rest of the line read last appended
//   13             Enter: CR LF echoed, the line ends
//   0, scan        an extended key: both codes dropped
//   other codes    ignored (26 too: no end of file on the console)
#include <array>
#include <string>

#include "ascii/control_chars.h"
#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/machine/machine_internal.h"
#include "platform/screen_view/screen_view.h"

namespace pc {

namespace {

constexpr size_t kLineBufferBytes = 128;
constexpr size_t kMaxLineChars = kLineBufferBytes - 2;  // room for CR and LF

constexpr uint8_t kCtrlA = 1;
constexpr uint8_t kCtrlD = 4;
constexpr uint8_t kCtrlF = 6;
constexpr uint8_t kCtrlS = 19;

struct LineBuffer {
  std::array<uint8_t, kLineBufferBytes> bytes{};
  size_t lastLength = 0;  // characters of the line read last
};

LineBuffer buffer;

void Append(std::string& line, uint8_t code) {
  line.push_back(static_cast<char>(code));
  WriteChar(code);
}

// Backspace, blank, backspace; where the echo had wrapped to a new row, the blank goes to
// the last column of the row above, so a wrapped line is erased as it was written.
void EraseLast(std::string& line) {
  line.pop_back();
  if (WhereX() > 1 || WhereY() == 1) {
    WriteChar(ascii::kBackspace);
    WriteChar(ascii::kBlank);
    WriteChar(ascii::kBackspace);
    return;
  }
  const int width = (WindowMax() & 0xFF) - (WindowMin() & 0xFF) + 1;
  const int row = WhereY() - 1;
  const int screenColumn = (WindowMin() & 0xFF) + width - 1;
  const int screenRow = (WindowMin() >> 8) + row - 1;
  uint8_t* cell = VideoMemory(0xB800) + screenRow * kScreenColumns * 2 + screenColumn * 2;
  cell[0] = ascii::kBlank;
  cell[1] = TextAttr();
  GotoXY(width, row);
}

// Ctrl-D: the character of the line read last at the current length, if it is one.
bool RecallOne(std::string& line) {
  const size_t at = line.size();
  if (at >= kMaxLineChars || at >= buffer.lastLength) return false;
  const uint8_t code = buffer.bytes[at];
  if (code < ascii::kFirstPrintable) return false;
  Append(line, code);
  return true;
}

void Keep(const std::string& line) {
  for (size_t i = 0; i < line.size(); ++i) buffer.bytes[i] = static_cast<uint8_t>(line[i]);
  buffer.bytes[line.size()] = ascii::kCr;
  buffer.bytes[line.size() + 1] = '\n';
  buffer.lastLength = line.size();
}

// Back to power-on with the console: the recall buffer empty.
void ResetLineInput() {
  buffer = LineBuffer{};
}

const bool kResetRegistered = (internal::AddResetHook(&ResetLineInput), true);

}  // namespace

std::string ReadLine() {
  internal::HostView().ShowLive();  // the user must see what is asked
  std::string line;
  for (;;) {
    const uint8_t key = ReadKey();
    switch (key) {
      case kExtendedKey:
        ReadKey();
        break;
      case ascii::kBackspace:
      case kCtrlS:
        if (!line.empty()) EraseLast(line);
        break;
      case ascii::kEscape:
      case kCtrlA:
        while (!line.empty()) EraseLast(line);
        break;
      case kCtrlD:
        RecallOne(line);
        break;
      case kCtrlF:
        while (RecallOne(line)) {
        }
        break;
      case ascii::kCr:
        WriteLn();
        Keep(line);
        return line;
      default:
        if (key >= ascii::kFirstPrintable && line.size() < kMaxLineChars) Append(line, key);
        break;
    }
  }
}

}  // namespace pc
