// The ring of rows that scrolled out of the terminal window.
#include "platform/screen_view/row_history.h"

#include <cstring>
#include <new>

namespace pc {

void RowHistory::Push(const uint8_t* row) {
  if (capacity_ == 0 || unavailable_) return;
  if (!rows_) {
    rows_.reset(new (std::nothrow) uint8_t[capacity_ * kScreenRowBytes]);
    if (!rows_) {
      unavailable_ = true;
      return;
    }
  }
  std::memcpy(rows_.get() + (total_ % capacity_) * kScreenRowBytes, row, kScreenRowBytes);
  ++total_;
}

void RowHistory::Clear() {
  total_ = 0;
}

const uint8_t* RowHistory::Row(uint64_t number) const {
  if (!rows_ || number < Oldest() || number >= total_) return nullptr;
  return rows_.get() + (number % capacity_) * kScreenRowBytes;
}

}  // namespace pc
