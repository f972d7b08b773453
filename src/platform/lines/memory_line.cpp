// The memory line: queues in both directions and a record of what the card drove.
#include "platform/lines/memory_line.h"

#include "platform/clock.h"
#include "platform/machine/machine_internal.h"

namespace pc {

void MemoryLine::Deliver(std::string_view bytes) {
  toProgram_.insert(toProgram_.end(), bytes.begin(), bytes.end());
  internal::TouchDevices();
}

void MemoryLine::SetCts(bool on) {
  modem_.cts = on;
  internal::TouchDevices();
}

void MemoryLine::SetDsr(bool on) {
  modem_.dsr = on;
  internal::TouchDevices();
}

void MemoryLine::SetTakesBytes(bool on) {
  takesBytes_ = on;
  internal::TouchDevices();
}

std::string MemoryLine::TakeSent() {
  std::string sent;
  sent.swap(sent_);
  return sent;
}

void MemoryLine::Apply(const LineParams& params) {
  params_ = params;
}

void MemoryLine::SetModemControl(bool dtr, bool rts) {
  dtr_ = dtr;
  rts_ = rts;
}

void MemoryLine::SetBreak(bool on) {
  if (on == inBreak_) return;
  inBreak_ = on;
  if (on) {
    breaks_.push_back({NowUs(), UINT64_MAX});
  } else {
    breaks_.back().endUs = NowUs();
  }
}

bool MemoryLine::Receive(uint8_t& byte) {
  if (toProgram_.empty()) return false;
  byte = toProgram_.front();
  toProgram_.pop_front();
  return true;
}

}  // namespace pc
