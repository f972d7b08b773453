// The PC's text screen: 80x25 cells of character and attribute in video memory, the BIOS
// mode byte, the cursor shape, one current attribute and an active output window, with
// text output and line reading as the console of a DOS compiler's runtime offers them.
//
// Positions are 1-based columns and rows relative to the active window. Text output
// interprets 7 (bell), 8 (one left, not past the window's left column), 10 (one row down,
// scrolling at the bottom) and 13 (to the left column); every other code is shown as its
// CP437 glyph. Output wraps after the window's right column and scrolls the window up at
// its bottom. Nothing written here ever reaches the host terminal as a control code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr size_t kScreenRowBytes = kScreenColumns * 2;  // a character and its attribute each
constexpr size_t kVideoBytes = kScreenRowBytes * kScreenRows;
// The cells' attribute at power-on and on a cleared screen: light grey on black.
constexpr uint8_t kPowerOnAttr = 0x07;

// The cell memory of a video segment: B800h in colour modes, B000h in mode 7. Any other
// segment gives nullptr. Cell (x, y) is at (y - 1) * 160 + (x - 1) * 2, attribute after it.
uint8_t* VideoMemory(uint16_t segment);
// The BIOS data area's video mode byte (0040h:0049h): 3, or 7 on a host terminal without
// colour.
uint8_t BiosVideoMode();
void SetBiosVideoMode(uint8_t mode);  // tests

// BIOS interrupt 10h function 01h: bit 5 of the start line hides the cursor.
void SetCursorType(uint8_t startLine, uint8_t endLine);
bool CursorVisible();
uint8_t CursorStartLine();
uint8_t CursorEndLine();

uint8_t TextAttr();
void SetTextAttr(uint8_t attr);

// Makes columns left..right, rows top..bottom (1-based screen cells) the active window and
// puts the cursor at its top-left cell. Impossible corners are ignored.
void Window(int left, int top, int right, int bottom);
// The active window's corners, 0-based: column in the low byte, row in the high byte.
uint16_t WindowMin();
uint16_t WindowMax();

// Cursor within the active window; a position outside it is ignored.
void GotoXY(int x, int y);
int WhereX();
int WhereY();

void WriteChar(uint8_t code);
void WriteText(std::string_view bytes);  // CP437 bytes
void WriteNumber(long value);            // decimal, no padding
void WriteLn();                          // CR LF
void ClrScr();                           // the active window, in the current attribute
void ClrEol();

// Reads one line from the keyboard with the console's line editing: at most 126
// characters, Backspace / Ctrl-S, Esc / Ctrl-A, Ctrl-D and Ctrl-F recall from the line read
// last, Enter ends (CR LF echoed), other control codes and extended keys are ignored.
// Echo in the current attribute.
std::string ReadLine();

// How often the console's own bell sounded (code 7 written).
int ConsoleBellCount();

}  // namespace pc
