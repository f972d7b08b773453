// Placeholder.
#include "core/remote.h"
namespace core {
uint8_t RemoteWindow[3] = {' ', ' ', ' '};
int RemotePos = 1;
void ResetRemoteScanner() {}
void ScanRemoteByte(uint8_t) {}
void Disconnect() {}
}  // namespace core
