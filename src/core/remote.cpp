// Watches the received text for the remote requests of a connected station: "/$H" sends
// the help file, "/$R" switches remote mode on, and in remote mode "/$I" sends the info
// file and "/$D" ends the connection. A request is the first three accepted characters
// after any other character; nothing received names a file, so the station can fetch
// only the two fixed files.
#include "core/remote.h"

#include <string_view>

#include "core/output.h"
#include "core/settings.h"
#include "ops/file_send.h"
#include "platform/console.h"

namespace core {

uint8_t RemoteWindow[3] = {' ', ' ', ' '};
int RemotePos = 1;

namespace {

constexpr int kWindowFull = 4;
constexpr std::string_view kRemoteChars = "/$DHIR";
constexpr uint8_t kDisconnectCommand = 'D';

uint8_t UpperCase(uint8_t b) {
  return (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 32) : b;
}

bool IsRequestChar(uint8_t upper) {
  return kRemoteChars.find(static_cast<char>(upper)) != std::string_view::npos;
}

bool WindowHolds(std::string_view request) {
  return RemoteWindow[0] == static_cast<uint8_t>(request[0]) &&
         RemoteWindow[1] == static_cast<uint8_t>(request[1]) &&
         RemoteWindow[2] == static_cast<uint8_t>(request[2]);
}

}  // namespace

void ResetRemoteScanner() {
  RemoteWindow[0] = RemoteWindow[1] = RemoteWindow[2] = ' ';
  RemotePos = 1;
}

void ScanRemoteByte(uint8_t b) {
  uint8_t c = UpperCase(b);
  if (!IsRequestChar(c)) {
    ResetRemoteScanner();
    return;
  }
  if (RemotePos < kWindowFull) {
    RemoteWindow[RemotePos - 1] = c;
    ++RemotePos;
  }
  // A request stays in the window until the next reset, so every further accepted
  // character carries it out again.
  if (WindowHolds("/$H")) ops::SendFile(HelpFileName);
  if (WindowHolds("/$R")) RemoteOn = true;
  if (WindowHolds("/$I") && RemoteOn) ops::SendFile(InfoFileName);
  if (WindowHolds("/$D") && RemoteOn) Disconnect();
}

// Without this, the CR that follows a request, dropped by the transfer that answers it,
// would leave the request standing, and any later word beginning with d, h, i or r would
// fetch the file again.
void NoteDroppedByte(uint8_t b) {
  if (!IsRequestChar(UpperCase(b))) ResetRemoteScanner();
}

void Disconnect() {
  pc::WriteText(" --> Disconnect von Gegenstation eingeleitet");
  pc::WriteLn();
  SendControl('C');  // the TNC's escape to its command mode
  SendReturn();
  SendChar(kDisconnectCommand);
  SendReturn();
  SendChar(kDisconnectCommand);
  SendReturn();
}

}  // namespace core
