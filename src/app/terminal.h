// The terminal loop: keys to the TNC, received bytes to the screen, the scanner and the
// log, and the key commands on ALT keys and Shift-F1 to F3.
#pragma once

#include <cstdint>

namespace app {

extern uint8_t LastKey;
extern uint8_t EchoAttr;
extern uint8_t RecvAttr;

void TerminalLoop();
void KeyCommand(uint8_t scan);

}  // namespace app
