// The screen kit's lowest layer: where the cell memory lives, how a colour pair becomes
// the console's current attribute, the two cursor shapes, and hexadecimal port addresses.
#include "screen/video.h"

#include "platform/console.h"

namespace screen {

namespace {

constexpr uint8_t kMonochromeMode = 7;
constexpr uint16_t kMonochromeSegment = 0xB000;
constexpr uint16_t kColourSegment = 0xB800;

constexpr uint8_t kBlinkBit = 0x80;
constexpr uint8_t kBackgroundBits = 0x70;
constexpr uint8_t kForegroundBits = 0x0F;

// Cursor types of BIOS interrupt 10h function 01h: bit 5 of the start line hides it; the
// visible cursor is a low underline, scan lines 11 to 12.
constexpr uint8_t kHiddenCursorLine = 0x20;
constexpr uint8_t kUnderlineStart = 0x0B;
constexpr uint8_t kUnderlineEnd = 0x0C;

}  // namespace

uint16_t VideoSegment = kColourSegment;

void InitScreen() {
  VideoSegment = pc::BiosVideoMode() == kMonochromeMode ? kMonochromeSegment : kColourSegment;
}

uint8_t* ScreenMemory() {
  return pc::VideoMemory(VideoSegment);
}

void SetColors(int fg, int bg) {
  // Both arguments are taken as bytes; a foreground of 16 or more blinks, and the
  // background keeps only its three low bits.
  const uint8_t fgByte = static_cast<uint8_t>(fg);
  const uint8_t bgByte = static_cast<uint8_t>(bg);
  uint8_t attr = pc::TextAttr();
  attr = static_cast<uint8_t>((attr & kBackgroundBits) | (fgByte & kForegroundBits) |
                              (fgByte > kForegroundBits ? kBlinkBit : 0));
  attr = static_cast<uint8_t>((attr & ~kBackgroundBits) | ((bgByte & 0x07) << 4));
  pc::SetTextAttr(attr);
}

void CursorOff() {
  pc::SetCursorType(kHiddenCursorLine, kHiddenCursorLine);
}

void CursorOn() {
  pc::SetCursorType(kUnderlineStart, kUnderlineEnd);
}

core::Text HexText(uint16_t value) {
  char digits[4] = {};
  int count = 0;
  do {
    const int d = value % 16;
    digits[count++] = static_cast<char>(d < 10 ? '0' + d : 'A' + (d - 10));
    value = static_cast<uint16_t>(value / 16);
  } while (value != 0);
  core::Text text = "$";
  while (count > 0) text += digits[--count];
  return text;
}

uint8_t AttrOf(const core::ColorPair& pair) {
  return static_cast<uint8_t>(pair.Bg * 16 + pair.Fg);
}

}  // namespace screen
