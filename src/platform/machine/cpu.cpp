// The processor side of the virtual PC: the interrupt flag, the vectors of IRQ 0..7, port
// dispatch (each access brings the device addressed up to now where anything changed or
// fell due since), and the synchronous delivery of interrupts at every platform call.
#include "platform/cpu.h"

#include "platform/clock.h"
#include "platform/machine/event_loop.h"
#include "platform/machine/machine_internal.h"

namespace pc {

namespace {

constexpr uint8_t kFirstIrqVector = 0x08;
constexpr int kIrqVectors = 8;
// Each port access costs this much virtual time, so that a polled loop (waiting for THRE)
// sees the device move on.
constexpr uint64_t kPortAccessUs = 1;
// Idle is the poll point of the program's loops that wait for the transmitter or the
// handshake. Bytes, keys and the devices' timed events all end a wait early; the limit
// only bounds how late a change of CTS or DSR (which wakes no host descriptor) is seen, and
// it costs wake-ups only while the program waits on the line.
constexpr uint64_t kIdleWaitRealUs = 50000;
constexpr uint64_t kIdleWaitVirtualUs = 1000;

bool interruptsEnabled = true;
InterruptHandler vectors[kIrqVectors] = {};
bool servicingDevices = false;

// A line's own work may call back into the platform; the devices are serviced once.
template <typename Service>
void ServiceOnce(Service service) {
  if (servicingDevices) return;
  internal::FlagScope guard(servicingDevices, true);
  service();
}

// Takes every request the PIC lets through while the flag is set. The CPU clears the flag
// on entry to a handler and the handler's return restores it; a handler that sets the flag
// again can be interrupted only by a request of higher priority than its own, because its
// request stays in service until it sends the EOI.
void DeliverInterrupts() {
  while (interruptsEnabled) {
    int irq = internal::DeliverableIrq();
    if (irq < 0) return;
    internal::AcknowledgeIrq(irq);
    internal::NoteActivity();
    InterruptHandler handler = vectors[irq];
    internal::FlagScope cleared(interruptsEnabled, false);
    if (handler) {
      handler();
    } else {
      internal::EndOfInterrupt(irq);  // the BIOS's default handler does no more
    }
    // What the handler changed (a byte read, its end of interrupt) may let the card raise
    // its next request at once: a stream that has come due is taken in one go.
    ServiceOnce([] { internal::ServiceDevices(false); });
  }
}

// Before a port access: the device behind the port is brought up to now, and what it
// requests is taken first.
void ServicePortAndDeliver(uint16_t port) {
  ServiceOnce([port] { internal::ServicePort(port); });
  DeliverInterrupts();
}

}  // namespace

namespace internal {

void ResetCpu() {
  interruptsEnabled = true;
  for (auto& vector : vectors) vector = nullptr;
}

void ServiceAndDeliver(bool forceLines) {
  ServiceOnce([forceLines] { internal::ServiceDevices(forceLines); });
  DeliverInterrupts();
}

}  // namespace internal

void DisableInterrupts() {
  interruptsEnabled = false;
}
void EnableInterrupts() {
  interruptsEnabled = true;
}
bool InterruptsEnabled() {
  return interruptsEnabled;
}

InterruptHandler GetVector(uint8_t vector) {
  if (vector < kFirstIrqVector || vector >= kFirstIrqVector + kIrqVectors) return nullptr;
  return vectors[vector - kFirstIrqVector];
}

void SetVector(uint8_t vector, InterruptHandler handler) {
  if (vector < kFirstIrqVector || vector >= kFirstIrqVector + kIrqVectors) return;
  vectors[vector - kFirstIrqVector] = handler;
}

uint8_t PortIn(uint16_t port) {
  internal::AdvanceVirtualUs(kPortAccessUs);
  ServicePortAndDeliver(port);
  uint8_t value = 0xFF;
  if (!internal::DevicePortIn(port, value)) return 0xFF;
  return value;
}

// An end of interrupt in a handler (the flag clear) changes what is in service, not what
// the cards request: no request can be taken before it, and a request line that rises
// before it or after it is latched alike. The cards are brought up to now when the
// handler returns.
void PortOut(uint16_t port, uint8_t value) {
  internal::AdvanceVirtualUs(kPortAccessUs);
  if (interruptsEnabled || !internal::IsEndOfInterruptOrPriority(port, value)) {
    ServicePortAndDeliver(port);
  }
  internal::DevicePortOut(port, value);
}

void ServiceMachine() {
  internal::ServiceAndDeliver(false);
}

void Idle() {
  WaitForEvent(VirtualClockOn() ? kIdleWaitVirtualUs : kIdleWaitRealUs);
}

}  // namespace pc
