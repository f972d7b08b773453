// The TNC's own clock, set by DAYTIME yymmddhhmm[ss] and running on with the simulator's
// time. It knows nothing until it is set.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tnc {

class TncClock {
 public:
  // Every field exactly two digits; the month length is not checked (a 31st of February
  // runs on into March). False, and the clock unchanged, for anything else.
  bool Set(std::string_view digits, uint64_t nowUs);
  bool IsSet() const { return set_; }

  // "mm/dd/yy  hh:mm:ss" (usa) or "dd-Mon-yy  hh:mm:ss".
  std::string Format(uint64_t nowUs, bool usa) const;

 private:
  bool set_ = false;
  int64_t secondsAtSet_ = 0;  // seconds since 2000-01-01 00:00:00
  uint64_t setAtUs_ = 0;
};

}  // namespace tnc
