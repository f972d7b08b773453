// Watches the received text for the remote requests of a connected station ("/$H", "/$R",
// "/$I", "/$D") and says which one it found; the program's top floor acts on it.
#pragma once

#include <cstdint>

namespace core {

enum class RemoteRequest : uint8_t { kNone, kHelpFile, kRemoteOn, kInfoFile, kDisconnect };

extern uint8_t RemoteWindow[3];
extern int RemotePos;

void ResetRemoteScanner();
// Takes one received byte that was shown; the request that the window holds after it.
RemoteRequest ScanRemoteByte(uint8_t b);
// A received byte that was taken without being shown or scanned (a file transfer drops
// what arrives meanwhile). It never starts or carries out a request, but one outside the
// request characters ends the request standing in the window, as it would have on screen.
void NoteDroppedByte(uint8_t b);

}  // namespace core
