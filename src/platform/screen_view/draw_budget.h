// When the host terminal may be drawn again: a budget of changed cells a second. Light
// traffic (a few characters at a time, however often) never meets it, so each change goes
// out at once; a steady stream that scrolls the screen changes most cells each frame and
// is held to a few frames a second, which keeps the terminal emulator's cost low.
// The budget is a leaky bucket: each frame's cells drain at kCellsPerSecond, and a frame
// may be drawn while what is still in the bucket is at most kBurstCells. No change waits
// longer than kLongestHoldUs, so a line that scrolls through the screen is always shown.
#pragma once

#include <cstdint>

namespace pc {

class DrawBudget {
 public:
  static constexpr uint64_t kCellsPerSecond = 10000;
  static constexpr uint64_t kBurstCells = 4000;
  static constexpr uint64_t kLongestHoldUs = 100000;

  // How long until the next frame may be drawn; 0 when it may be drawn now.
  uint64_t WaitUs(uint64_t nowUs) const;
  // A frame was drawn at nowUs that changed this many cells.
  void Spend(uint64_t nowUs, uint64_t cells);

 private:
  // When the bucket will be empty again, with everything spent so far.
  uint64_t emptyAtUs_ = 0;
  uint64_t lastFrameUs_ = 0;
};

}  // namespace pc
