// The interrupt-driven driver for an 8250 UART behind the master 8259A: a receive ring of
// 2048 bytes filled by the interrupt handler, handshake N (none), S (XON/XOFF) or H (RTS
// with CTS and DSR), polled sending, break, and the probe of a port.
#pragma once

#include <cstdint>

#include "ascii/control_chars.h"
#include "platform/cpu.h"

// Not named for its folder as the other modules are: POSIX's ::link (<unistd.h>) holds that
// name at global scope.
namespace serial {

constexpr uint16_t kRingSize = 2048;
constexpr uint16_t kHighWaterMark = 2032;
// How long ALT-B and the macro statement BREAK: hold the line in break.
constexpr uint16_t kBreakMs = 300;

void SetPortAddress(uint8_t port, uint16_t base, uint8_t irq);
// Whether the port number is 1..4 and its IRQ 1..7, the lines the driver serves.
bool PortUsable(uint8_t port);
// Does nothing when a port is open or the port is not usable. Line parameters beyond the
// driver's limits are taken to the nearest limit (data bits into 5..8, stop bits into
// 1..2); a speed below 4 bit/s, which no divisor expresses, keeps the speed the UART has.
void OpenPort(uint8_t port, uint16_t baud, uint8_t dataBits, char parity, uint8_t stopBits,
              char handshake);
void ClosePort();
bool PortIsOpen();
bool PortPresent(uint8_t port);
uint16_t RxCount();
uint8_t ReadByte();
// Sends b and reports true when the handshake lets it through and the transmitter empties
// in time; otherwise sends nothing and reports false, and the caller offers b again.
bool WriteByte(uint8_t b);
void SendBreak(uint16_t ms);

// The divisor latch value for a speed: 115200 / baud, rounded to the nearest integer with
// an exact half to the even neighbour; 0 for a speed below 4, which no divisor expresses.
uint16_t BaudDivisor(uint16_t baud);
// The LCR value of a framing: word length, stop bits and the parity of the letter (O or U
// odd, E or G even, in either case; any other letter none).
uint8_t LineControlValue(uint8_t dataBits, char parity, uint8_t stopBits);
// The probe's two readings: an idle 8250 or 16450 shows THRE and TEMT in its LSR (FFh is
// what an address without a device reads), and then an IIR of at most 7 (a 16550 with its
// FIFOs on reads above).
bool LineStatusOfIdleUart(uint8_t lsr);
bool InterruptIdOf8250(uint8_t iir);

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
  bool XonOwed = false;       // our XON was withheld while the TNC had stopped us
  bool XoffOwed = false;      // our XOFF of the high-water mark has not gone out yet
  uint8_t SavedPicMask = 0;
  pc::InterruptHandler SavedVector = nullptr;
  uint8_t SavedDivisorLow = 0;
  uint8_t SavedDivisorHigh = 0;
  uint8_t SavedLcr = 0;
  uint8_t SavedMcr = 0;
  uint8_t SavedIer = 0;
};
const DriverState& Driver();

}  // namespace serial
