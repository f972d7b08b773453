// The keys of the scrollback view: paging through the rows that scrolled out of the
// terminal window, and the way back to the live screen.
#include <algorithm>

#include "ascii/control_chars.h"
#include "platform/keyboard.h"
#include "platform/machine/host_keys.h"
#include "platform/screen_view/row_history.h"
#include "platform/screen_view/screen_view.h"

namespace pc {

namespace {}  // namespace

void ScreenView::ShowLive() {
  paging_ = false;
  search_.prompting = false;
  search_.found = false;
}

// The view at the live screen's rows, for paging or a search to move from.
void ScreenView::StartPaging(const ViewSource& source) {
  if (paging_) return;
  paging_ = true;
  top_ = LiveTop(source);
  writtenAtStart_ = source.written;
}

void ScreenView::Move(uint8_t hostKey, const ViewSource& source) {
  const uint64_t liveTop = LiveTop(source);
  const uint64_t oldest = source.history->Oldest();
  StartPaging(source);
  search_.found = false;
  uint64_t top = std::clamp(top_, oldest, liveTop);
  const uint64_t page = static_cast<uint64_t>(std::max(1, ShownRows()));
  switch (hostKey) {
    case kHostKeyPageBack:
      top -= std::min(page, top - oldest);
      break;
    case kHostKeyRowBack:
      top -= std::min<uint64_t>(1, top - oldest);
      break;
    case kHostKeyPageForward:
      top += page;
      break;
    case kHostKeyRowForward:
      top += 1;
      break;
    case kHostKeyOldest:
      top = oldest;
      break;
    default:
      top = liveTop;
      break;
  }
  paging_ = top < liveTop;
  top_ = top;
}

void ScreenView::TakeHostKeys(std::vector<uint8_t>& codes, const ViewSource& source) {
  size_t kept = 0;
  for (size_t at = 0; at < codes.size();) {
    const bool extended = codes[at] == kExtendedKey && at + 1 < codes.size();
    const size_t length = extended ? 2 : 1;
    noticeShown_ = false;
    search_.notFound = false;
    bool keep = true;
    if (search_.prompting) {
      SearchKey(codes.data() + at, length, source);
      keep = false;
    } else if (extended && codes[at + 1] == kHostKeySearch) {
      StartPaging(source);
      search_.prompting = true;
      search_.text.clear();
      keep = false;
    } else if (extended && IsHostKey(codes[at + 1])) {
      Move(codes[at + 1], source);
      keep = false;
    } else if (paging_) {
      ShowLive();
      keep = extended || codes[at] != ascii::kEscape;
    }
    if (keep) {
      std::copy(codes.begin() + static_cast<std::ptrdiff_t>(at),
                codes.begin() + static_cast<std::ptrdiff_t>(at + length),
                codes.begin() + static_cast<std::ptrdiff_t>(kept));
      kept += length;
    }
    at += length;
  }
  codes.resize(kept);
}

}  // namespace pc
