// The frame the host terminal shows: the live rows that fit, or the scrollback view, with
// what the host draws over them.
#include "platform/screen_view.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/row_history.h"

namespace pc {

namespace {

constexpr size_t kRowBytes = RowHistory::kRowBytes;
constexpr int kStatusRow = kScreenRows - 1;
constexpr int kLastTerminalRow = kStatusRow - 1;
// What the host draws over the screen: black on light grey, reverse on a monochrome one.
constexpr uint8_t kOverlayAttr = 0x70;
constexpr uint8_t kBlank = ' ';
constexpr uint8_t kPowerOnAttr = 0x07;
constexpr uint64_t kNoticeUs = 8000000;

// CP437, as the cells hold it: 81h is the u umlaut, 19h the arrow down.
constexpr char kMarkWord[] =
    " R\x81"
    "ckblick -";
constexpr char kMoreArrived[] = " \x19neu";

}  // namespace

void ScreenView::SetTerminalSize(int rows, int columns, uint64_t nowUs) {
  rows_ = rows;
  columns_ = columns;
  if (rows >= kScreenRows && columns >= kScreenColumns) {
    noticeShown_ = false;  // nothing is left to tell
    return;
  }
  // A notice on the terminal names the size it has now.
  notice_ = " Terminal kleiner als 80x25 (" + std::to_string(columns) + "x" + std::to_string(rows) +
            "): nicht alles ist zu sehen ";
  if (noticeGiven_) return;
  noticeGiven_ = true;
  noticeShown_ = true;
  noticeUntilUs_ = nowUs + kNoticeUs;
}

int ScreenView::ShownRows() const {
  return rows_ >= kScreenRows ? kScreenRows - 1 : std::max(0, rows_ - 1);
}

// Rows are left out at the top, so the newest text stays in sight, unless what must be seen
// lies near the top: then rows are left out at the bottom. What must be seen is the cursor's
// row, or the whole of a window other than the terminal window with its frame (a pop-up or a
// dialog), when it fits.
int ScreenView::FirstLiveRow(const ViewSource& source) const {
  const int shown = ShownRows();
  const int bottomFirst = kStatusRow - shown;
  if (bottomFirst <= 0) return 0;
  int needTop = std::min(source.cursorRow, kLastTerminalRow);
  int needBottom = needTop;
  if (!source.terminalWindow) {
    const int top = std::max(0, source.windowTop - 1);
    const int bottom = std::min(kLastTerminalRow, source.windowBottom + 1);
    if (bottom - top < shown && top <= needTop && needBottom <= bottom) {
      needTop = top;
      needBottom = bottom;
    }
  }
  if (needBottom < shown) return 0;
  return std::min(needTop, bottomFirst);
}

uint64_t ScreenView::LiveTop(const ViewSource& source) const {
  return source.history->Total() + static_cast<uint64_t>(FirstLiveRow(source));
}

const uint8_t* ScreenView::RowOf(const ViewSource& source, uint64_t number) {
  const uint64_t total = source.history->Total();
  if (number < total) return source.history->Row(number);
  if (number - total >= static_cast<uint64_t>(kStatusRow)) return nullptr;
  return source.cells + (number - total) * kRowBytes;
}

void ScreenView::CopyRows(const ViewSource& source, uint64_t top, int shown) {
  for (int i = 0; i < shown; ++i) {
    const uint8_t* row = RowOf(source, top + static_cast<uint64_t>(i));
    uint8_t* to = frame_ + static_cast<size_t>(i) * kRowBytes;
    if (row != nullptr) {
      std::memcpy(to, row, kRowBytes);
      continue;
    }
    for (size_t at = 0; at < kRowBytes; at += 2) {
      to[at] = kBlank;
      to[at + 1] = kPowerOnAttr;
    }
  }
  std::memcpy(frame_ + static_cast<size_t>(shown) * kRowBytes,
              source.cells + static_cast<size_t>(kStatusRow) * kRowBytes, kRowBytes);
}

void ScreenView::DrawOver(int row, int column, const std::string& cp437Text) {
  uint8_t* cell = frame_ + static_cast<size_t>(row) * kRowBytes + static_cast<size_t>(column) * 2;
  for (size_t i = 0; i < cp437Text.size() && column + static_cast<int>(i) < kScreenColumns; ++i) {
    cell[i * 2] = static_cast<uint8_t>(cp437Text[i]);
    cell[i * 2 + 1] = kOverlayAttr;
  }
}

void ScreenView::Highlight(int row, int column, int length) {
  uint8_t* cell = frame_ + static_cast<size_t>(row) * kRowBytes + static_cast<size_t>(column) * 2;
  for (int i = 0; i < length && column + i < kScreenColumns; ++i) cell[i * 2 + 1] = kOverlayAttr;
}

// In the top right corner of what the terminal shows.
void ScreenView::DrawMark(uint64_t rowsBack, bool moreArrived) {
  std::string mark = kMarkWord + std::to_string(rowsBack);
  if (moreArrived) mark += kMoreArrived;
  mark += ' ';
  const int width = std::min(columns_, kScreenColumns);
  DrawOver(0, std::max(0, width - static_cast<int>(mark.size())), mark);
}

Frame ScreenView::Compose(const ViewSource& source) {
  if (!paging_ && !noticeShown_ && rows_ >= kScreenRows) {
    return {source.cells, source.cursorColumn, source.cursorRow, source.cursorShown};
  }
  const int shown = ShownRows();
  const int first = FirstLiveRow(source);
  const uint64_t liveTop = LiveTop(source);
  const uint64_t top = paging_ ? std::clamp(top_, source.history->Oldest(), liveTop) : liveTop;
  CopyRows(source, top, shown);

  // While paging the cursor stays hidden: it belongs to the live screen.
  Frame frame{frame_, source.cursorColumn, shown, false};
  if (!paging_) {
    const bool onStatusRow = source.cursorRow == kStatusRow;
    const bool inSight = source.cursorRow >= first && source.cursorRow < first + shown;
    frame.cursorRow = onStatusRow ? shown : source.cursorRow - first;
    frame.cursorVisible = source.cursorShown && (onStatusRow || inSight);
    if (!frame.cursorVisible) frame.cursorRow = shown;
  }
  if (noticeShown_) DrawOver(0, 0, notice_);
  if (paging_) DrawSearch(frame, top, shown);
  if (paging_) DrawMark(liveTop - top, source.written != writtenAtStart_);
  return frame;
}

void ScreenView::Tick(uint64_t nowUs) {
  if (nowUs >= noticeUntilUs_) noticeShown_ = false;
}

uint64_t ScreenView::UsUntilChange(uint64_t nowUs) const {
  if (!noticeShown_) return UINT64_MAX;
  return nowUs < noticeUntilUs_ ? noticeUntilUs_ - nowUs : 0;
}

namespace internal {

ScreenView& HostView() {
  static ScreenView view;
  return view;
}

}  // namespace internal

}  // namespace pc
