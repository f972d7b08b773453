// Everything the program sends to the TNC passes through here: one byte with handshake
// retry and pacing, texts, CR and control characters; plus the tone and the terminal window.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace core {

constexpr uint8_t kXoff = 19;
constexpr uint8_t kXon = 17;
constexpr uint8_t kCr = 13;

void SendChar(uint8_t ch);
void SendText(Text s);
// The text, then a CR of its own, so that a text of the full 255 characters goes whole.
void SendLine(Text s);
void SendReturn();
void SendControl(char letter);
void PaceDelay();
void Tone(uint16_t freq, uint16_t ms);
void TerminalWindow();

}  // namespace core
