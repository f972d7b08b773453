// Placeholder.
#include "platform/cpu.h"
namespace pc {
void DisableInterrupts() {}
void EnableInterrupts() {}
bool InterruptsEnabled() { return true; }
InterruptHandler GetVector(uint8_t) { return nullptr; }
void SetVector(uint8_t, InterruptHandler) {}
uint8_t PortIn(uint16_t) { return 0xFF; }
void PortOut(uint16_t, uint8_t) {}
void Idle() {}
void ServiceMachine() {}
}  // namespace pc
