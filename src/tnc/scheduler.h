// The simulator's timeline: actions to run at given times, in time order and, at equal
// times, in the order they were scheduled, so that a run is the same every time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

namespace tnc {

class Scheduler {
 public:
  using Id = uint64_t;

  Id At(uint64_t timeUs, std::function<void()> action);
  // Forgets an action that has not run yet; an unknown or spent id does nothing.
  void Cancel(Id id);

  uint64_t NextUs() const;  // UINT64_MAX when nothing is scheduled
  // The time the action that runs now was scheduled for (the simulator's "now" for it).
  uint64_t NowUs() const { return nowUs_; }

  // Runs every action due by nowUs; actions may schedule more, which run too when due.
  void RunUntil(uint64_t nowUs);

 private:
  using Key = std::pair<uint64_t, Id>;
  std::map<Key, std::function<void()>> actions_;
  std::unordered_map<Id, uint64_t> timeOf_;
  Id nextId_ = 1;
  uint64_t nowUs_ = 0;
};

}  // namespace tnc
