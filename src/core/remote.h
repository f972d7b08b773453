// The remote commands a connected station gives in its text ("/$H", "/$R", "/$I", "/$D"),
// and the disconnect they can ask for.
#pragma once

#include <cstdint>

namespace core {

extern uint8_t RemoteWindow[3];
extern int RemotePos;

void ResetRemoteScanner();
void ScanRemoteByte(uint8_t b);
// A received byte that was taken without being shown or scanned (a file transfer drops
// what arrives meanwhile). It never starts or carries out a request, but one outside the
// request characters ends the request standing in the window, as it would have on screen.
void NoteDroppedByte(uint8_t b);
void Disconnect();

}  // namespace core
