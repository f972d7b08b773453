// The interrupt-driven driver for an 8250 UART behind the master 8259A: a receive ring of
// 2048 bytes filled by the interrupt handler, handshake N (none), S (XON/XOFF) or H (RTS
// with CTS and DSR), polled sending, break, and the probe of a port.
#pragma once

#include <cstdint>

#include "platform/cpu.h"

namespace link {

constexpr uint16_t kRingSize = 2048;
constexpr uint16_t kHighWaterMark = 2032;
constexpr uint8_t kXon = 0x11;
constexpr uint8_t kXoff = 0x13;

void SetPortAddress(uint8_t port, uint16_t base, uint8_t irq);
void OpenPort(uint8_t port, uint16_t baud, uint8_t dataBits, char parity, uint8_t stopBits,
              char handshake);
void ClosePort();
bool PortIsOpen();
bool PortPresent(uint8_t port);
uint16_t RxCount();
uint8_t ReadByte();
bool WriteByte(uint8_t b);
void SendBreak(uint16_t ms);

// The driver's state, readable for tests and diagnostics.
struct DriverState {
  bool PortOpened = false;
  uint8_t CurrentPort = 1;
  uint16_t LineBaud = 0;
  uint8_t LineDataBits = 0;
  char LineParity = 'N';
  uint8_t LineStopBits = 1;
  char LineHandshake = 'N';
  bool HardwareFlow = false;
  bool SoftwareFlow = false;
  bool TxEnabled = true;
  bool RxEnabled = true;
  uint16_t RxHead = 1;
  uint16_t RxTail = 1;
  uint16_t RxBytes = 0;
  uint32_t DroppedBytes = 0;  // bytes that found the ring full
  uint8_t SavedPicMask = 0;
  pc::InterruptHandler SavedVector = nullptr;
  uint8_t SavedDivisorLow = 0;
  uint8_t SavedDivisorHigh = 0;
  uint8_t SavedLcr = 0;
  uint8_t SavedMcr = 0;
  uint8_t SavedIer = 0;
};
const DriverState& Driver();

}  // namespace link
