// The 8259A: request latching, priority, end-of-interrupt and the command words.
#include "platform/machine/pic.h"

#include <bit>

namespace pc {

namespace {

constexpr int kLines = 8;
constexpr uint8_t kIcw1Flag = 0x10;
constexpr uint8_t kOcw3Flag = 0x08;
constexpr uint8_t kIcw1NeedsIcw4 = 0x01;
constexpr uint8_t kIcw1Single = 0x02;

uint8_t Bit(int irq) {
  return static_cast<uint8_t>(1u << irq);
}

}  // namespace

void Pic8259::Reset() {
  *this = Pic8259();
}

uint8_t Pic8259::Read(uint16_t port) {
  if (port & 1) return imr_;
  return readIsr_ ? isr_ : irr_;
}

void Pic8259::Write(uint16_t port, uint8_t value) {
  if (port & 1) {
    WriteData(value);
  } else {
    WriteCommand(value);
  }
  deliverable_ = FindDeliverable();
}

void Pic8259::WriteData(uint8_t value) {
  if (expectIcw2_) {
    expectIcw2_ = false;  // the vector base: fixed at 08h on this machine
  } else if (expectIcw3_) {
    expectIcw3_ = false;  // cascade wiring: there is no slave
  } else if (expectIcw4_) {
    expectIcw4_ = false;  // 8086 mode, normal EOI: the only mode modelled
  } else {
    imr_ = value;
  }
}

void Pic8259::WriteCommand(uint8_t value) {
  if (value & kIcw1Flag) {
    uint8_t levels = levels_;
    Reset();
    imr_ = 0;
    levels_ = levels;  // the devices keep driving their lines
    expectIcw2_ = true;
    expectIcw3_ = (value & kIcw1Single) == 0;
    expectIcw4_ = (value & kIcw1NeedsIcw4) != 0;
    return;
  }
  if (value & kOcw3Flag) {
    if (value & 0x02) readIsr_ = (value & 0x01) != 0;
    return;
  }
  int level = value & 0x07;
  switch (value >> 5) {
    case 1:  // non-specific EOI
      EndOfInterrupt(HighestInService(), false);
      break;
    case 3:  // specific EOI
      EndOfInterrupt(level, false);
      break;
    case 5:  // rotate on non-specific EOI
      EndOfInterrupt(HighestInService(), true);
      break;
    case 7:  // rotate on specific EOI
      EndOfInterrupt(level, true);
      break;
    case 6:  // set priority: level becomes the lowest
      lowest_ = level;
      break;
    default:  // no operation, auto-EOI rotation modes
      break;
  }
}

void Pic8259::EndOfInterrupt(int irq, bool rotate) {
  if (irq < 0) return;
  isr_ = static_cast<uint8_t>(isr_ & ~Bit(irq));
  if (rotate) lowest_ = irq;
}

void Pic8259::SetLine(int irq, bool high) {
  uint8_t bit = Bit(irq);
  bool wasHigh = (levels_ & bit) != 0;
  if (high == wasHigh) return;
  if (high) {
    levels_ |= bit;
    irr_ |= bit;
  } else {
    levels_ = static_cast<uint8_t>(levels_ & ~bit);
    irr_ = static_cast<uint8_t>(irr_ & ~bit);
  }
  deliverable_ = FindDeliverable();
}

// The lines by priority: bit 0 is the highest-ranked line, bit 7 the lowest.
uint8_t Pic8259::ByRank(uint8_t lines) const {
  const int first = (lowest_ + 1) & 7;
  return static_cast<uint8_t>((lines >> first) | (lines << (kLines - first)));
}

int Pic8259::LineOfRank(int rank) const {
  return (rank + lowest_ + 1) & 7;
}

int Pic8259::HighestInService() const {
  if (isr_ == 0) return -1;
  return LineOfRank(std::countr_zero(ByRank(isr_)));
}

int Pic8259::FindDeliverable() const {
  const uint8_t requests = static_cast<uint8_t>(irr_ & ~imr_);
  if (requests == 0) return -1;
  const int best = std::countr_zero(ByRank(requests));
  const int limit = isr_ == 0 ? kLines : std::countr_zero(ByRank(isr_));
  return best < limit ? LineOfRank(best) : -1;
}

void Pic8259::Acknowledge(int irq) {
  irr_ = static_cast<uint8_t>(irr_ & ~Bit(irq));
  isr_ |= Bit(irq);
  deliverable_ = FindDeliverable();
}

}  // namespace pc
