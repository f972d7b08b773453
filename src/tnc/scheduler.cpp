// The simulator's timeline.
#include "tnc/scheduler.h"

namespace tnc {

Scheduler::Id Scheduler::At(uint64_t timeUs, std::function<void()> action) {
  Id id = nextId_++;
  actions_.emplace(Key{timeUs, id}, std::move(action));
  timeOf_.emplace(id, timeUs);
  return id;
}

void Scheduler::Cancel(Id id) {
  auto it = timeOf_.find(id);
  if (it == timeOf_.end()) return;
  actions_.erase(Key{it->second, id});
  timeOf_.erase(it);
}

uint64_t Scheduler::NextUs() const {
  return actions_.empty() ? UINT64_MAX : actions_.begin()->first.first;
}

void Scheduler::RunUntil(uint64_t nowUs) {
  while (!actions_.empty() && actions_.begin()->first.first <= nowUs) {
    auto first = actions_.begin();
    Key key = first->first;
    std::function<void()> action = std::move(first->second);
    actions_.erase(first);
    timeOf_.erase(key.second);
    if (key.first > nowUs_) nowUs_ = key.first;
    action();
  }
  if (nowUs > nowUs_) nowUs_ = nowUs;
}

}  // namespace tnc
