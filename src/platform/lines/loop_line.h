// The loopback plug ("loop"): every byte sent comes back once it has crossed the line at
// the programmed speed; RTS is wired to CTS and DTR to DSR.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/line.h"

namespace pc {

class LoopLine : public Line {
 public:
  void Apply(const LineParams& params) override { params_ = params; }
  void SetModemControl(bool dtr, bool rts) override;
  void SetBreak(bool) override {}
  ModemStatus GetModemStatus() override { return modem_; }
  void Send(uint8_t byte) override;
  bool Receive(uint8_t& byte) override;
  void Service(uint64_t) override {}
  uint64_t NextEventUs() const override;

 private:
  struct InFlight {
    uint8_t byte = 0;
    uint64_t arrivesUs = 0;
  };
  LineParams params_;
  ModemStatus modem_{false, false};
  std::deque<InFlight> inFlight_;
};

}  // namespace pc
