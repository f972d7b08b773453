// The console: the 80x25 cell memory, the BIOS mode byte, the cursor shape, the current
// attribute and the active window, with the text output of a DOS compiler's runtime.
#include "platform/console.h"

#include <cstring>

#include "ascii/control_chars.h"
#include "platform/cpu.h"
#include "platform/machine/host_bell.h"
#include "platform/machine/machine_internal.h"
#include "platform/screen_view/row_history.h"
#include "platform/screen_view/screen_view.h"

namespace pc {

namespace {

constexpr uint16_t kColourSegment = 0xB800;
constexpr uint16_t kMonoSegment = 0xB000;
constexpr uint8_t kColourMode = 3;
constexpr uint8_t kMonoMode = 7;
constexpr uint8_t kCursorHiddenBit = 0x20;
constexpr uint8_t kPowerOnCursorStart = 6;
constexpr uint8_t kPowerOnCursorEnd = 7;

// All coordinates 0-based and absolute; the window's corners are inclusive.
struct Console {
  uint8_t cells[kVideoBytes] = {};
  uint8_t mode = kColourMode;
  uint8_t cursorStart = kPowerOnCursorStart;
  uint8_t cursorEnd = kPowerOnCursorEnd;
  uint8_t attr = kPowerOnAttr;
  int left = 0;
  int top = 0;
  int right = kScreenColumns - 1;
  int bottom = kScreenRows - 1;
  int cursorX = 0;
  int cursorY = 0;
  int bellCount = 0;
  uint64_t written = 0;  // codes written, so the scrollback view sees that text arrived
};

Console PowerOnConsole() {
  Console fresh;
  for (size_t i = 0; i < kVideoBytes; i += 2) {
    fresh.cells[i] = ascii::kBlank;
    fresh.cells[i + 1] = kPowerOnAttr;
  }
  return fresh;
}

Console console = PowerOnConsole();
// What scrolled out of the top of the terminal window, for the scrollback view.
RowHistory history;

uint8_t* CellAt(int x, int y) {
  return console.cells + y * kScreenRowBytes + x * 2;
}

void FillRow(int y, int fromX, int toX) {
  for (int x = fromX; x <= toX; ++x) {
    uint8_t* cell = CellAt(x, y);
    cell[0] = ascii::kBlank;
    cell[1] = console.attr;
  }
}

// A full-width window whose top is row 1: what scrolls out of it is kept.
bool TerminalWindowActive() {
  return console.left == 0 && console.right == kScreenColumns - 1 && console.top == 0;
}

void ScrollWindowUp() {
  if (TerminalWindowActive()) history.Push(CellAt(0, 0));
  const size_t widthBytes = static_cast<size_t>(console.right - console.left + 1) * 2;
  for (int y = console.top; y < console.bottom; ++y) {
    std::memmove(CellAt(console.left, y), CellAt(console.left, y + 1), widthBytes);
  }
  FillRow(console.bottom, console.left, console.right);
}

void NextRow() {
  if (console.cursorY < console.bottom) {
    ++console.cursorY;
  } else {
    ScrollWindowUp();
  }
}

void PutChar(uint8_t code) {
  ++console.written;
  switch (code) {
    case ascii::kBel:
      ++console.bellCount;
      internal::RingHostBell();
      return;
    case ascii::kBackspace:
      if (console.cursorX > console.left) --console.cursorX;
      return;
    case ascii::kLf:
      NextRow();
      return;
    case ascii::kCr:
      console.cursorX = console.left;
      return;
    default:
      break;
  }
  uint8_t* cell = CellAt(console.cursorX, console.cursorY);
  cell[0] = code;
  cell[1] = console.attr;
  if (console.cursorX < console.right) {
    ++console.cursorX;
  } else {
    console.cursorX = console.left;
    NextRow();
  }
}

}  // namespace

namespace internal {

void ResetConsole() {
  console = PowerOnConsole();
  history.Clear();
  HostView().ShowLive();
}

const uint8_t* ScreenCells() {
  return console.cells;
}
int CursorRow() {
  return console.cursorY;
}
bool CursorShown() {
  return (console.cursorStart & kCursorHiddenBit) == 0;
}

ViewSource ConsoleViewSource() {
  ViewSource source;
  source.cells = console.cells;
  source.history = &history;
  source.cursorColumn = console.cursorX;
  source.cursorRow = console.cursorY;
  source.cursorShown = CursorShown();
  source.windowTop = console.top;
  source.windowBottom = console.bottom;
  source.terminalWindow = TerminalWindowActive();
  source.written = console.written;
  return source;
}

}  // namespace internal

namespace {
const bool kResetRegistered = (internal::AddResetHook(&internal::ResetConsole), true);
}  // namespace

uint8_t* VideoMemory(uint16_t segment) {
  ServiceMachine();
  // A program that works on the cells itself saves the screen or draws a pop-up: the user
  // must see it.
  internal::HostView().ShowLive();
  if (segment == kColourSegment) return console.cells;
  if (segment == kMonoSegment && console.mode == kMonoMode) return console.cells;
  return nullptr;
}

uint8_t BiosVideoMode() {
  ServiceMachine();
  return console.mode;
}

void SetBiosVideoMode(uint8_t mode) {
  ServiceMachine();
  console.mode = mode;
}

void SetCursorType(uint8_t startLine, uint8_t endLine) {
  ServiceMachine();
  console.cursorStart = startLine;
  console.cursorEnd = endLine;
}

bool CursorVisible() {
  ServiceMachine();
  return internal::CursorShown();
}

uint8_t CursorStartLine() {
  ServiceMachine();
  return console.cursorStart;
}

uint8_t CursorEndLine() {
  ServiceMachine();
  return console.cursorEnd;
}

uint8_t TextAttr() {
  ServiceMachine();
  return console.attr;
}

void SetTextAttr(uint8_t attr) {
  ServiceMachine();
  console.attr = attr;
}

void Window(int left, int top, int right, int bottom) {
  ServiceMachine();
  const bool possible = left >= 1 && top >= 1 && left <= right && top <= bottom &&
                        right <= kScreenColumns && bottom <= kScreenRows;
  if (!possible) return;
  console.left = left - 1;
  console.top = top - 1;
  console.right = right - 1;
  console.bottom = bottom - 1;
  console.cursorX = console.left;
  console.cursorY = console.top;
  if (!TerminalWindowActive()) internal::HostView().ShowLive();
}

uint16_t WindowMin() {
  ServiceMachine();
  return static_cast<uint16_t>(console.top << 8 | console.left);
}

uint16_t WindowMax() {
  ServiceMachine();
  return static_cast<uint16_t>(console.bottom << 8 | console.right);
}

void GotoXY(int x, int y) {
  ServiceMachine();
  const int column = console.left + x - 1;
  const int row = console.top + y - 1;
  if (x < 1 || y < 1 || column > console.right || row > console.bottom) return;
  console.cursorX = column;
  console.cursorY = row;
}

int WhereX() {
  ServiceMachine();
  return console.cursorX - console.left + 1;
}

int WhereY() {
  ServiceMachine();
  return console.cursorY - console.top + 1;
}

void WriteChar(uint8_t code) {
  ServiceMachine();
  PutChar(code);
}

void WriteText(std::string_view bytes) {
  ServiceMachine();
  for (char c : bytes) PutChar(static_cast<uint8_t>(c));
}

void WriteNumber(long value) {
  ServiceMachine();
  char digits[24];
  int count = 0;
  // Negative values are built from their negative digits, so the most negative long works.
  const bool negative = value < 0;
  do {
    const long digit = value % 10;
    digits[count++] = static_cast<char>('0' + (negative ? -digit : digit));
    value /= 10;
  } while (value != 0);
  if (negative) PutChar('-');
  while (count > 0) PutChar(static_cast<uint8_t>(digits[--count]));
}

void WriteLn() {
  ServiceMachine();
  PutChar(ascii::kCr);
  PutChar(ascii::kLf);
}

void ClrScr() {
  ServiceMachine();
  for (int y = console.top; y <= console.bottom; ++y) FillRow(y, console.left, console.right);
  console.cursorX = console.left;
  console.cursorY = console.top;
}

void ClrEol() {
  ServiceMachine();
  FillRow(console.cursorY, console.cursorX, console.right);
}

int ConsoleBellCount() {
  ServiceMachine();
  return console.bellCount;
}

}  // namespace pc
