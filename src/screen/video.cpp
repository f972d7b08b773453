// Placeholder.
#include "screen/video.h"
namespace screen {
uint16_t VideoSegment = 0xB800;
void InitScreen() {}
uint8_t* ScreenMemory() { return nullptr; }
void SetColors(int, int) {}
void CursorOff() {}
void CursorOn() {}
core::Text HexText(uint16_t) { return {}; }
uint8_t AttrOf(const core::ColorPair&) { return 0; }
}  // namespace screen
