// Everything the program sends to the TNC passes through here: one byte with handshake
// retry and pacing, texts, CR and control characters; plus the tone and the terminal window.
#pragma once

#include <cstdint>

#include "ascii/control_chars.h"
#include "core/text.h"

namespace output {

// Offers the byte until the line takes it, without a time limit.
void SendChar(uint8_t ch);
// Offers the byte for at most ms milliseconds; whether it went out.
bool SendCharWithin(uint8_t ch, uint32_t ms);
// Offers the byte once, for a caller with its own work between offers; whether it went out
// (then paced as by SendChar).
bool OfferChar(uint8_t ch);
// What the program does while the line holds a SendChar (the TNC's XOFF, CTS or DSR off,
// or a line that takes no bytes, such as a lost one): called at every wake-up of the wait,
// before it rests again. The work may send
// (a nested SendChar waits in its turn) and need not return.
using HeldWork = void (*)();
void SetHeldWork(HeldWork work);
// Whether a SendChar is waiting for the line now.
bool SendHeld();
void SendText(core::Text s);
// The text, then a CR of its own, so that a text of the full 255 characters goes whole.
void SendLine(core::Text s);
void SendReturn();
void SendControl(char letter);
void PaceDelay();
void Tone(uint16_t freq, uint16_t ms);
void TerminalWindow();

}  // namespace output
