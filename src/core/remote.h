// The remote commands a connected station gives in its text ("/$H", "/$R", "/$I", "/$D"),
// and the disconnect they can ask for.
#pragma once

#include <cstdint>

namespace core {

extern uint8_t RemoteWindow[3];
extern int RemotePos;

void ResetRemoteScanner();
void ScanRemoteByte(uint8_t b);
void Disconnect();

}  // namespace core
