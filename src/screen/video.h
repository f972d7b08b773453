// The lowest layer of the screen kit: the screen memory's segment, colour pairs made the
// current attribute, the cursor shape, and the hexadecimal form of port addresses.
#pragma once

#include <cstdint>

#include "core/color_pair.h"
#include "core/text.h"

namespace screen {

// B000h in video mode 7, B800h otherwise; set once by InitScreen.
extern uint16_t VideoSegment;
void InitScreen();
// The cell memory at VideoSegment.
uint8_t* ScreenMemory();

void SetColors(int fg, int bg);
void CursorOff();
void CursorOn();
core::Text HexText(uint16_t value);
uint8_t AttrOf(const core::ColorPair& pair);

}  // namespace screen
