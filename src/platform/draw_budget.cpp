// The draw budget's leaky bucket, kept as the moment it runs empty.
#include "platform/draw_budget.h"

#include <algorithm>

namespace pc {

namespace {

constexpr uint64_t kBurstUs = DrawBudget::kBurstCells * 1000000 / DrawBudget::kCellsPerSecond;

}  // namespace

uint64_t DrawBudget::WaitUs(uint64_t nowUs) const {
  const uint64_t allowedFromUs = emptyAtUs_ > kBurstUs ? emptyAtUs_ - kBurstUs : 0;
  return allowedFromUs > nowUs ? allowedFromUs - nowUs : 0;
}

void DrawBudget::Spend(uint64_t nowUs, uint64_t cells) {
  emptyAtUs_ = std::max(emptyAtUs_, nowUs) + cells * 1000000 / kCellsPerSecond;
}

}  // namespace pc
