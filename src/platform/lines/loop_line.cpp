// The loopback plug: bytes in flight with their arrival times, and the crossed wires.
#include "platform/lines/loop_line.h"

#include <algorithm>

#include "platform/clock.h"

namespace pc {

void LoopLine::SetModemControl(bool dtr, bool rts) {
  modem_.dsr = dtr;
  modem_.cts = rts;
}

void LoopLine::Send(uint8_t byte) {
  uint64_t startUs = NowUs();
  if (!inFlight_.empty()) startUs = std::max(startUs, inFlight_.back().arrivesUs);
  inFlight_.push_back({byte, startUs + pc::CharTimeUs(params_)});
}

bool LoopLine::Receive(uint8_t& byte) {
  if (inFlight_.empty() || inFlight_.front().arrivesUs > NowUs()) return false;
  byte = inFlight_.front().byte;
  inFlight_.pop_front();
  return true;
}

uint64_t LoopLine::NextEventUs() const {
  return inFlight_.empty() ? UINT64_MAX : inFlight_.front().arrivesUs;
}

}  // namespace pc
