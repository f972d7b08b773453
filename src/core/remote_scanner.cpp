// The scanner of remote requests. A request is the first three accepted characters after
// any other character; nothing received names a file, so a station can ask only for what
// the top floor offers for the four requests.
#include "core/remote_scanner.h"

#include <string_view>

namespace core {

uint8_t RemoteWindow[3] = {' ', ' ', ' '};
int RemotePos = 1;

namespace {

constexpr int kWindowFull = 4;
constexpr std::string_view kRemoteChars = "/$DHIR";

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

RemoteRequest ScanRemoteByte(uint8_t b) {
  uint8_t c = UpperCase(b);
  if (!IsRequestChar(c)) {
    ResetRemoteScanner();
    return RemoteRequest::kNone;
  }
  if (RemotePos < kWindowFull) {
    RemoteWindow[RemotePos - 1] = c;
    ++RemotePos;
  }
  // A request stays in the window until the next reset, so every further accepted
  // character finds it again.
  if (WindowHolds("/$H")) return RemoteRequest::kHelpFile;
  if (WindowHolds("/$R")) return RemoteRequest::kRemoteOn;
  if (WindowHolds("/$I")) return RemoteRequest::kInfoFile;
  if (WindowHolds("/$D")) return RemoteRequest::kDisconnect;
  return RemoteRequest::kNone;
}

// Without this, the CR that follows a request, dropped by the transfer that answers it,
// would leave the request standing, and any later word beginning with d, h, i or r would
// fetch the file again.
void NoteDroppedByte(uint8_t b) {
  if (!IsRequestChar(UpperCase(b))) ResetRemoteScanner();
}

}  // namespace core
