// The draw budget's leaky bucket, kept as the moment it runs empty.
#include "platform/screen_view/draw_budget.h"

#include <algorithm>

namespace pc {

namespace {

constexpr uint64_t kBurstUs = DrawBudget::kBurstCells * 1000000 / DrawBudget::kCellsPerSecond;

}  // namespace

uint64_t DrawBudget::WaitUs(uint64_t nowUs) const {
  const uint64_t allowedFromUs =
      std::min(emptyAtUs_ > kBurstUs ? emptyAtUs_ - kBurstUs : 0, lastFrameUs_ + kLongestHoldUs);
  return allowedFromUs > nowUs ? allowedFromUs - nowUs : 0;
}

void DrawBudget::Spend(uint64_t nowUs, uint64_t cells) {
  emptyAtUs_ = std::max(emptyAtUs_, nowUs) + cells * 1000000 / kCellsPerSecond;
  // Frames that the longest hold let through do not run up a debt that a pause would not
  // pay off.
  emptyAtUs_ = std::min(emptyAtUs_, nowUs + kBurstUs + kLongestHoldUs);
  lastFrameUs_ = nowUs;
}

}  // namespace pc
