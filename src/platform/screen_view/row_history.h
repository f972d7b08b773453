// The rows that scrolled out of the top of the terminal window, characters and attributes,
// oldest first, in a ring of fixed size: when it is full the oldest row makes room. Rows are
// numbered for good from the first one kept, so a number stays the same row while newer
// ones arrive, until the ring lets it go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/console.h"

namespace pc {

class RowHistory {
 public:
  static constexpr size_t kDefaultRows = 10000;

  explicit RowHistory(size_t capacityRows = kDefaultRows) : capacity_(capacityRows) {}

  // Keeps a copy of one screen row of kScreenRowBytes. The ring's memory is taken at the first
  // row; when it cannot be had, nothing is kept.
  void Push(const uint8_t* row);
  void Clear();

  // Rows pushed since the last Clear; the next row pushed gets this number.
  uint64_t Total() const { return total_; }
  // The number of the oldest row still kept (Total() when none is).
  uint64_t Oldest() const { return total_ > capacity_ ? total_ - capacity_ : 0; }
  // The row of that number, or nullptr when it is not kept.
  const uint8_t* Row(uint64_t number) const;
  size_t Capacity() const { return capacity_; }

 private:
  size_t capacity_;
  std::unique_ptr<uint8_t[]> rows_;
  bool unavailable_ = false;  // the memory could not be had
  uint64_t total_ = 0;
};

}  // namespace pc
