// The master 8259A interrupt controller at ports 20h/21h, as the PC wires it: eight request
// lines IRQ 0..7, edge-triggered, vectors 08h..0Fh.
//
// Modelled:
//   21h read/write   IMR (power-on FFh: every line masked)
//   20h write OCW2   20h non-specific EOI, 60h+n specific EOI, A0h rotate on non-specific
//                    EOI, E0h+n rotate on specific EOI, C0h+n set priority (n lowest);
//                    the auto-EOI rotate commands (00h, 80h) are accepted and ignored
//   20h write OCW3   0Ah: reads of 20h give IRR, 0Bh: reads give ISR (poll and special
//                    mask mode are accepted and ignored)
//   20h write ICW1   starts the initialisation sequence; ICW2..ICW4 on 21h are consumed
//                    and ignored; IMR and ISR are cleared and the priority is reset
//
// A request is latched in IRR on the rising edge of its line and dropped again if the line
// falls before the CPU acknowledges it, so a device that lowers its request (the 8250 when
// RBR is read) leaves nothing behind. Acknowledging moves the request to ISR.
#pragma once

#include <cstdint>

namespace pc {

class Pic8259 {
 public:
  void Reset();

  uint8_t Read(uint16_t port);
  void Write(uint16_t port, uint8_t value);

  // The level of a request line as the device drives it now.
  void SetLine(int irq, bool high);

  // The highest-priority unmasked request that outranks everything in service, or -1.
  // Worked out when a request, the mask or what is in service changes, not at each ask.
  int DeliverableIrq() const { return deliverable_; }
  // The CPU takes the request: IRR -> ISR.
  void Acknowledge(int irq);

 private:
  // The lines of a mask by priority rank, 0 the highest, and the line of a rank.
  uint8_t ByRank(uint8_t lines) const;
  int LineOfRank(int rank) const;
  int HighestInService() const;
  int FindDeliverable() const;
  void EndOfInterrupt(int irq, bool rotate);
  void WriteCommand(uint8_t value);
  void WriteData(uint8_t value);

  uint8_t imr_ = 0xFF;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t levels_ = 0;
  int lowest_ = 7;
  int deliverable_ = -1;
  bool readIsr_ = false;
  // Initialisation words still expected on 21h after an ICW1.
  bool expectIcw2_ = false;
  bool expectIcw3_ = false;
  bool expectIcw4_ = false;
};

}  // namespace pc
