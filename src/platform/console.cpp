// Placeholder.
#include "platform/console.h"
namespace pc {
namespace { uint8_t video[kVideoBytes]; uint8_t attr = 7; }
uint8_t* VideoMemory(uint16_t) { return video; }
uint8_t BiosVideoMode() { return 3; }
void SetBiosVideoMode(uint8_t) {}
void SetCursorType(uint8_t, uint8_t) {}
bool CursorVisible() { return true; }
uint8_t TextAttr() { return attr; }
void SetTextAttr(uint8_t a) { attr = a; }
void Window(int, int, int, int) {}
uint16_t WindowMin() { return 0; }
uint16_t WindowMax() { return 0; }
void GotoXY(int, int) {}
int WhereX() { return 1; }
int WhereY() { return 1; }
void WriteChar(uint8_t) {}
void WriteText(std::string_view) {}
void WriteNumber(long) {}
void WriteLn() {}
void ClrScr() {}
void ClrEol() {}
std::string ReadLine() { return {}; }
int ConsoleBellCount() { return 0; }
}  // namespace pc
