// Everything the program sends to the TNC passes through here: one byte with handshake
// retry and pacing, texts, CR and control characters; plus the tone and the terminal window.
#pragma once

#include <cstdint>

#include "core/control_chars.h"
#include "core/text.h"

namespace output {

void SendChar(uint8_t ch);
void SendText(core::Text s);
// The text, then a CR of its own, so that a text of the full 255 characters goes whole.
void SendLine(core::Text s);
void SendReturn();
void SendControl(char letter);
void PaceDelay();
void Tone(uint16_t freq, uint16_t ms);
void TerminalWindow();

}  // namespace output
