// The search in the scrollback view: a text looked for in the rows above the view, newest
// first, letters of either case alike. The row found becomes the view's top row, with the
// text marked in it.
#include <algorithm>

#include "ascii/control_chars.h"
#include "platform/machine/host_keys.h"
#include "platform/screen_view/row_history.h"
#include "platform/screen_view/screen_view.h"

namespace pc {

namespace {

constexpr size_t kLongestText = 40;
constexpr char kPrompt[] = " Suche: ";
constexpr char kNotFound[] = " - nicht gefunden ";

uint8_t Folded(uint8_t code) {
  return code >= 'A' && code <= 'Z' ? static_cast<uint8_t>(code | 0x20) : code;
}

// The first column of the row where the text starts, or -1.
int FindInRow(const uint8_t* row, const std::string& text) {
  const int length = static_cast<int>(text.size());
  for (int column = 0; column + length <= kScreenColumns; ++column) {
    int i = 0;
    while (i < length && Folded(row[(column + i) * 2]) == Folded(static_cast<uint8_t>(text[i]))) {
      ++i;
    }
    if (i == length) return column;
  }
  return -1;
}

}  // namespace

void ScreenView::SearchKey(const uint8_t* key, size_t length, const ViewSource& source) {
  if (length == 2) {
    // Paging closes the prompt and pages; other extended keys mean nothing here.
    if (IsHostKey(key[1]) && key[1] != kHostKeySearch) {
      search_.prompting = false;
      Move(key[1], source);
    }
    return;
  }
  const uint8_t code = key[0];
  if (code == ascii::kEscape) {
    search_.prompting = false;
  } else if (code == ascii::kCr) {
    search_.prompting = false;
    RunSearch(source);
  } else if (code == ascii::kBackspace) {
    if (!search_.text.empty()) search_.text.pop_back();
  } else if (code >= ascii::kFirstPrintable && search_.text.size() < kLongestText) {
    search_.text.push_back(static_cast<char>(code));
  }
}

void ScreenView::RunSearch(const ViewSource& source) {
  if (!search_.text.empty()) search_.last = search_.text;
  if (search_.last.empty()) return;
  const uint64_t oldest = source.history->Oldest();
  const uint64_t top = std::clamp(top_, oldest, LiveTop(source));
  for (uint64_t number = top; number > oldest;) {
    --number;
    const uint8_t* row = RowOf(source, number);
    const int column = row == nullptr ? -1 : FindInRow(row, search_.last);
    if (column < 0) continue;
    top_ = number;
    search_.found = true;
    search_.row = number;
    search_.column = column;
    return;
  }
  search_.notFound = true;
}

void ScreenView::DrawSearch(Frame& frame, uint64_t top, int shown) {
  if (search_.found && search_.row >= top && search_.row < top + static_cast<uint64_t>(shown)) {
    Highlight(static_cast<int>(search_.row - top), search_.column,
              static_cast<int>(search_.last.size()));
  }
  if (search_.prompting) {
    DrawOver(0, 0, kPrompt + search_.text + ' ');
    frame.cursorRow = 0;
    frame.cursorColumn = static_cast<int>(sizeof kPrompt - 1 + search_.text.size());
    frame.cursorVisible = true;
  } else if (search_.notFound) {
    DrawOver(0, 0, kPrompt + search_.last + kNotFound);
  }
}

}  // namespace pc
