// Placeholder.
#include "core/output.h"
namespace core {
void SendChar(uint8_t) {}
void SendText(Text) {}
void SendReturn() {}
void SendControl(char) {}
void PaceDelay() {}
void Tone(uint16_t, uint16_t) {}
void TerminalWindow() {}
}  // namespace core
