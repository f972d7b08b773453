// Placeholder.
#include "core/terminal.h"
namespace core {
uint8_t LastKey = 0;
uint8_t EchoAttr = 0;
uint8_t RecvAttr = 0;
void TerminalLoop() {}
void KeyCommand(uint8_t) {}
}  // namespace core
