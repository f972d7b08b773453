// Placeholder: the driver is being built.
#include "link/serial.h"
namespace link {
namespace { DriverState state; }
void SetPortAddress(uint8_t, uint16_t, uint8_t) {}
void OpenPort(uint8_t, uint16_t, uint8_t, char, uint8_t, char) {}
void ClosePort() {}
bool PortIsOpen() { return false; }
bool PortPresent(uint8_t) { return false; }
uint16_t RxCount() { return 0; }
uint8_t ReadByte() { return 0; }
bool WriteByte(uint8_t) { return true; }
void SendBreak(uint16_t) {}
const DriverState& Driver() { return state; }
}  // namespace link
