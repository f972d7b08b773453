// The serial driver: programs an 8250 UART and the master 8259A through I/O ports, hooks
// the port's IRQ vector with one of two receive handlers, keeps the received bytes in a
// ring of 2048, applies the handshake, sends by polling the transmitter, and restores at
// close everything it found at open.
#include "link/serial.h"

#include "platform/clock.h"
#include "platform/cpu.h"

namespace serial {

namespace {

// UART registers, by offset from the base address.
constexpr uint16_t kRbr = 0;  // read; THR on write; DLL while DLAB is set
constexpr uint16_t kThr = 0;
constexpr uint16_t kDll = 0;
constexpr uint16_t kIer = 1;  // DLM while DLAB is set
constexpr uint16_t kDlm = 1;
constexpr uint16_t kIir = 2;
constexpr uint16_t kLcr = 3;
constexpr uint16_t kMcr = 4;
constexpr uint16_t kLsr = 5;
constexpr uint16_t kMsr = 6;

constexpr uint8_t kIerReceivedData = 0x01;
constexpr uint8_t kIirNonePending = 0x01;
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirReceivedData = 0x04;
constexpr uint8_t kIirModemStatus = 0x00;
constexpr uint8_t kIirHighest8250Value = 7;
constexpr uint8_t kLcrParityOdd = 0x08;
constexpr uint8_t kLcrParityEven = 0x18;
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kLcrDlab = 0x80;
constexpr uint8_t kMcrDtrRtsOut2 = 0x0B;
constexpr uint8_t kMcrDtrOut2 = 0x09;  // RTS off: the TNC must stop sending
constexpr uint8_t kLsrThre = 0x20;
constexpr uint8_t kLsrIdle = 0x60;    // THRE and TEMT, no data, no errors
constexpr uint8_t kLsrAbsent = 0xFF;  // nothing answers at the address
constexpr uint8_t kMsrCtsDsr = 0x30;

// The master 8259A.
constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kEndOfInterrupt = 0x20;
constexpr uint8_t kIrq1Lowest = 0xC1;  // serial lines ahead of the timer and the keyboard
constexpr uint8_t kIrq7Lowest = 0xC7;  // the power-on priority order

constexpr uint32_t kProbeWaitMs = 100;
// How long the driver waits for the transmitter to empty. One that stays busy longer is
// held by its line (a line that is lost takes no bytes), and the byte waits as it does
// for the handshake. A character takes less at 150 bit/s and above; at slower speeds a
// byte may be offered again, and still goes out once.
constexpr uint64_t kTransmitterWaitUs = 100000;
constexpr uint32_t kBaudClock = 115200;

// The limits of what the driver programs; values beyond them are taken to the nearest
// one, so that a faulty setting can neither divide by zero nor spill into other LCR bits.
constexpr uint16_t kLowestBaud = 4;
constexpr uint8_t kFewestDataBits = 5;
constexpr uint8_t kMostDataBits = 8;
constexpr uint8_t kStopBitsCode[3] = {0, 0x00, 0x04};  // indexed 1..2

uint16_t UartBase[5] = {0, 0x3F8, 0x2F8, 0x3E8, 0x2E8};  // indexed 1..4
uint8_t UartIrq[5] = {0, 4, 3, 5, 2};                    // indexed 1..4
DriverState state;
uint8_t RxRing[kRingSize + 1] = {};  // indexed 1..kRingSize

bool PortNumberValid(uint8_t port) {
  return port >= 1 && port <= 4;
}
bool IrqValid(uint8_t irq) {
  return irq >= 1 && irq <= 7;
}
uint8_t IrqVector(uint8_t irq) {
  return static_cast<uint8_t>(8 + irq);
}
uint8_t IrqMask(uint8_t irq) {
  return static_cast<uint8_t>(1u << irq);
}

uint16_t Register(uint16_t offset) {
  return static_cast<uint16_t>(UartBase[state.CurrentPort] + offset);
}
uint8_t In(uint16_t offset) {
  return pc::PortIn(Register(offset));
}
void Out(uint16_t offset, uint8_t value) {
  pc::PortOut(Register(offset), value);
}

uint8_t ClampDataBits(uint8_t bits) {
  return bits < kFewestDataBits ? kFewestDataBits : bits > kMostDataBits ? kMostDataBits : bits;
}
uint8_t ClampStopBits(uint8_t bits) {
  return bits < 1 ? 1 : bits > 2 ? 2 : bits;
}

uint16_t NextIndex(uint16_t index) {
  return index == kRingSize ? 1 : static_cast<uint16_t>(index + 1);
}

// Stores a received byte; a byte that finds the ring full is dropped and counted, so the
// ring never hands out a byte it did not receive and stays in order.
void StoreReceived(uint8_t b) {
  if (state.RxBytes == kRingSize) {
    ++state.DroppedBytes;
    return;
  }
  RxRing[state.RxHead] = b;
  state.RxHead = NextIndex(state.RxHead);
  ++state.RxBytes;
}

// Handshake N: no high-water test.
void RxInterruptPlain() {
  StoreReceived(In(kRbr));
  pc::PortOut(kPicCommand, kEndOfInterrupt);
}

bool TransmitterFree() {
  return (In(kLsr) & kLsrThre) != 0;
}

// Waits for THRE, the host CPU resting meanwhile; false when it does not come in time.
bool TransmitterEmpties() {
  const uint64_t untilUs = pc::NowUs() + kTransmitterWaitUs;
  while (!TransmitterFree()) {
    if (pc::NowUs() >= untilUs) return false;
    pc::Idle();
  }
  return true;
}

// Our own XON or XOFF for the receive flow that could not go out when it was due (the TNC
// held us, or the transmitter was busy): sent as soon as the TNC lets us and the
// transmitter is free. Never waits, so the receive interrupt may call it.
void SendOwedFlowByte() {
  if (!state.TxEnabled || !(state.XoffOwed || state.XonOwed) || !TransmitterFree()) return;
  Out(kThr, state.XoffOwed ? ascii::kXoff : ascii::kXon);
  state.XoffOwed = false;
  state.XonOwed = false;
}

// The TNC has filled the ring to the high-water mark: it is stopped once (RTS off, or one
// XOFF) until the reader has emptied the ring.
void StopReceiveFlow() {
  if (!state.RxEnabled) return;
  if (state.HardwareFlow) Out(kMcr, kMcrDtrOut2);
  if (state.SoftwareFlow) {
    state.XoffOwed = true;
    SendOwedFlowByte();
  }
  state.RxEnabled = false;
}

// Handshake S or H: the TNC's XON and XOFF steer our sending under S, and the TNC is
// stopped while the ring holds the high-water mark or more.
void RxInterruptFlow() {
  pc::DisableInterrupts();
  const uint8_t b = In(kRbr);
  if (b == ascii::kXoff && state.SoftwareFlow) {
    state.TxEnabled = false;
  } else if (b == ascii::kXon && state.SoftwareFlow) {
    state.TxEnabled = true;
  } else {
    StoreReceived(b);
    if (state.RxBytes >= kHighWaterMark) StopReceiveFlow();
  }
  // A flow byte of ours that the TNC's stop held back goes out now; otherwise the TNC would
  // keep its data until the next key command.
  SendOwedFlowByte();
  pc::PortOut(kPicCommand, kEndOfInterrupt);
  pc::EnableInterrupts();
}

// Empties the receiver and clears every pending UART interrupt at the controller.
void DrainPort() {
  if (!PortPresent(state.CurrentPort)) return;
  while (In(kLsr) != kLsrIdle) In(kRbr);
  const uint8_t ier = In(kIer);
  Out(kIer, 0);
  while (In(kIir) != kIirNonePending) {
    if ((In(kIir) & kIirLineStatus) == kIirLineStatus) {
      In(kLsr);
      pc::PortOut(kPicCommand, kEndOfInterrupt);
    }
    if ((In(kIir) & kIirReceivedData) == kIirReceivedData) {
      In(kRbr);
      pc::PortOut(kPicCommand, kEndOfInterrupt);
    }
    if (In(kIir) == kIirModemStatus) {
      In(kMsr);
      pc::PortOut(kPicCommand, kEndOfInterrupt);
    }
  }
  Out(kIer, ier);
}

void WriteDivisor(uint8_t low, uint8_t high, uint8_t lcr) {
  Out(kLcr, static_cast<uint8_t>(In(kLcr) | kLcrDlab));
  Out(kDll, low);
  Out(kDlm, high);
  Out(kLcr, lcr);
}

}  // namespace

uint16_t BaudDivisor(uint16_t baud) {
  if (baud < kLowestBaud) return 0;
  // 115200 / baud rounded to the nearest integer, an exact half to the even neighbour.
  uint32_t quotient = kBaudClock / baud;
  const uint32_t twiceRemainder = 2 * (kBaudClock % baud);
  if (twiceRemainder > baud || (twiceRemainder == baud && quotient % 2 == 1)) ++quotient;
  return static_cast<uint16_t>(quotient);
}

uint8_t LineControlValue(uint8_t dataBits, char parity, uint8_t stopBits) {
  const char letter = static_cast<char>(parity & 0xDF);
  uint8_t parityBits = 0;
  if (letter == 'O' || letter == 'U') parityBits = kLcrParityOdd;
  if (letter == 'E' || letter == 'G') parityBits = kLcrParityEven;
  return static_cast<uint8_t>((ClampDataBits(dataBits) - kFewestDataBits) +
                              kStopBitsCode[ClampStopBits(stopBits)] + parityBits);
}

void SetPortAddress(uint8_t port, uint16_t base, uint8_t irq) {
  if (!PortNumberValid(port)) return;
  UartBase[port] = base;
  UartIrq[port] = irq;
}

bool PortUsable(uint8_t port) {
  return PortNumberValid(port) && IrqValid(UartIrq[port]);
}

void OpenPort(uint8_t port, uint16_t baud, uint8_t dataBits, char parity, uint8_t stopBits,
              char handshake) {
  if (state.PortOpened || !PortUsable(port)) return;
  state.CurrentPort = port;
  state.LineBaud = baud;
  state.LineDataBits = ClampDataBits(dataBits);
  state.LineParity = static_cast<char>(parity & 0xDF);
  state.LineStopBits = ClampStopBits(stopBits);

  state.LineHandshake = static_cast<char>(handshake & 0xDF);
  if (state.LineHandshake != 'S' && state.LineHandshake != 'N' && state.LineHandshake != 'H') {
    state.LineHandshake = 'N';
  }
  state.HardwareFlow = state.LineHandshake == 'H';
  state.SoftwareFlow = state.LineHandshake == 'S';

  state.RxTail = 1;
  state.RxHead = 1;
  state.RxBytes = 0;
  state.TxEnabled = true;
  state.RxEnabled = true;
  state.XonOwed = false;
  state.XoffOwed = false;

  state.SavedLcr = In(kLcr);
  state.SavedMcr = In(kMcr);
  state.SavedIer = In(kIer);
  Out(kLcr, static_cast<uint8_t>(state.SavedLcr | kLcrDlab));
  state.SavedDivisorLow = In(kDll);
  state.SavedDivisorHigh = In(kDlm);
  Out(kLcr, state.SavedLcr);

  const uint8_t irq = UartIrq[port];
  pc::DisableInterrupts();
  state.SavedVector = pc::GetVector(IrqVector(irq));
  pc::SetVector(IrqVector(irq), state.LineHandshake == 'N' ? RxInterruptPlain : RxInterruptFlow);
  state.SavedPicMask = pc::PortIn(kPicMask);
  pc::PortOut(kPicMask, static_cast<uint8_t>(state.SavedPicMask & ~IrqMask(irq)));
  pc::PortOut(kPicCommand, kIrq1Lowest);
  pc::EnableInterrupts();

  // A speed that no divisor expresses (0 from a baud text that is no number) leaves the
  // divisor as it was found, so the line keeps its speed instead of crawling at 4 bit/s.
  uint16_t divisor = BaudDivisor(state.LineBaud);
  if (divisor == 0) {
    divisor = static_cast<uint16_t>(state.SavedDivisorLow | state.SavedDivisorHigh << 8);
  }
  const uint8_t lcrValue =
      LineControlValue(state.LineDataBits, state.LineParity, state.LineStopBits);
  DrainPort();
  WriteDivisor(static_cast<uint8_t>(divisor & 0xFF), static_cast<uint8_t>(divisor >> 8), lcrValue);
  Out(kIer, kIerReceivedData);
  Out(kMcr, kMcrDtrRtsOut2);
  if (state.SoftwareFlow) WriteByte(ascii::kXon);
  state.PortOpened = true;
}

void ClosePort() {
  if (!state.PortOpened) return;
  Out(kIer, 0);
  DrainPort();
  const uint8_t irq = UartIrq[state.CurrentPort];
  pc::DisableInterrupts();
  pc::PortOut(kPicMask, state.SavedPicMask);
  pc::SetVector(IrqVector(irq), state.SavedVector);
  pc::PortOut(kPicCommand, kIrq7Lowest);
  pc::EnableInterrupts();
  Out(kMcr, 0);
  DrainPort();
  state.HardwareFlow = false;
  state.SoftwareFlow = false;
  pc::DisableInterrupts();
  WriteDivisor(state.SavedDivisorLow, state.SavedDivisorHigh, state.SavedLcr);
  Out(kMcr, state.SavedMcr);
  Out(kIer, state.SavedIer);
  pc::EnableInterrupts();
  state.PortOpened = false;
}

bool PortIsOpen() {
  return state.PortOpened;
}

bool LineStatusOfIdleUart(uint8_t lsr) {
  return lsr != kLsrAbsent && (lsr & kLsrIdle) == kLsrIdle;
}

bool InterruptIdOf8250(uint8_t iir) {
  return iir <= kIirHighest8250Value;
}

bool PortPresent(uint8_t port) {
  if (!PortNumberValid(port)) return false;
  pc::Delay(kProbeWaitMs);
  if (!LineStatusOfIdleUart(pc::PortIn(static_cast<uint16_t>(UartBase[port] + kLsr)))) {
    return false;
  }
  return InterruptIdOf8250(pc::PortIn(static_cast<uint16_t>(UartBase[port] + kIir)));
}

uint16_t RxCount() {
  return state.RxBytes;
}

uint8_t ReadByte() {
  pc::DisableInterrupts();
  uint8_t result = 0;
  if (state.RxBytes > 0) {
    result = RxRing[state.RxTail];
    state.RxTail = NextIndex(state.RxTail);
    --state.RxBytes;
  }
  if (state.RxBytes == 0 && !state.RxEnabled) {
    // A stop that never went out needs no release.
    if (state.XoffOwed) {
      state.XoffOwed = false;
    } else if (state.SoftwareFlow) {
      state.XonOwed = true;
      // A transmitter that its line holds leaves the XON owed: it goes out before the next
      // byte sent, or with the next byte received.
      if (state.TxEnabled && TransmitterEmpties()) SendOwedFlowByte();
    }
    if (state.HardwareFlow) Out(kMcr, kMcrDtrRtsOut2);
    state.RxEnabled = true;
  }
  pc::EnableInterrupts();
  return result;
}

bool WriteByte(uint8_t b) {
  if (state.HardwareFlow) state.TxEnabled = (In(kMsr) & kMsrCtsDsr) == kMsrCtsDsr;
  if (!state.TxEnabled) return false;
  // The transmitter empties within a character time unless its line holds it. A flow byte
  // still owed goes first.
  if (!TransmitterEmpties()) return false;
  if (state.XoffOwed || state.XonOwed) {
    SendOwedFlowByte();
    if (!TransmitterEmpties()) return false;
  }
  Out(kThr, b);
  return true;
}

void SendBreak(uint16_t ms) {
  Out(kLcr, static_cast<uint8_t>(In(kLcr) | kLcrBreak));
  pc::Delay(ms);
  Out(kLcr, static_cast<uint8_t>(In(kLcr) & ~kLcrBreak));
}

const DriverState& Driver() {
  return state;
}

}  // namespace serial
