// A line held in memory for tests: the test plays the TNC. It reads what the program sent,
// delivers bytes, sets CTS and DSR, and sees DTR, RTS, break and the line parameters.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line.h"

namespace pc {

class MemoryLine : public Line {
 public:
  struct BreakPeriod {
    uint64_t startUs = 0;
    uint64_t endUs = 0;  // UINT64_MAX while the break lasts
  };

  // What the TNC sends to the program, in order.
  void Deliver(std::string_view bytes);
  size_t PendingDelivery() const { return toProgram_.size(); }

  // Everything the program sent so far, in order.
  const std::string& Sent() const { return sent_; }
  std::string TakeSent();

  void SetCts(bool on);
  void SetDsr(bool on);
  // A line that takes no bytes (a lost line) until it is set to take them again.
  void SetTakesBytes(bool on);
  bool Dtr() const { return dtr_; }
  bool Rts() const { return rts_; }
  bool InBreak() const { return inBreak_; }
  const std::vector<BreakPeriod>& Breaks() const { return breaks_; }
  const LineParams& Params() const { return params_; }

  void Apply(const LineParams& params) override;
  void SetModemControl(bool dtr, bool rts) override;
  void SetBreak(bool on) override;
  ModemStatus GetModemStatus() override { return modem_; }
  bool CanTakeBytes() const override { return takesBytes_; }
  void Send(uint8_t byte) override { sent_.push_back(static_cast<char>(byte)); }
  bool Receive(uint8_t& byte) override;
  void Service(uint64_t) override {}

 private:
  std::deque<uint8_t> toProgram_;
  std::string sent_;
  ModemStatus modem_;
  bool takesBytes_ = true;
  bool dtr_ = false;
  bool rts_ = false;
  bool inBreak_ = false;
  std::vector<BreakPeriod> breaks_;
  LineParams params_;
};

}  // namespace pc
