// Pop-up windows and the terminal-area save. The cell copies and the shadow work straight
// on screen memory; only the block and its title go through the console's text output.
//
// Saved cell blocks come from the program's heap, which holds at most kHeapBytes. When a
// block cannot be had, the window still opens, only without a copy of what lies under it:
// closing it then blanks the window and its shadow in the attribute of before, and a
// screen restore without a saved screen leaves the cells as they are.
#include "screen/popup.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "platform/console.h"
#include "screen/video.h"

namespace screen {

namespace {

constexpr size_t kHeapBytes = 65008;
constexpr int kTerminalRows = 24;
constexpr uint8_t kShadowAttr = 0x07;
constexpr uint8_t kBlank = ' ';

size_t heapBytesInUse = 0;

int SavedCursorX = 1;
int SavedCursorY = 1;
uint8_t* SavedScreen = nullptr;

bool OnScreen(int left, int top, int right, int bottom) {
  return left >= 1 && left <= right && right <= pc::kScreenColumns && top >= 1 && top <= bottom &&
         bottom <= pc::kScreenRows;
}

size_t BlockBytes(int left, int top, int right, int bottom) {
  return static_cast<size_t>(bottom - top + 1) * static_cast<size_t>(right - left + 1) * 2;
}

uint8_t* CellAddress(int column, int row) {
  return ScreenMemory() + (row - 1) * pc::kScreenRowBytes + (column - 1) * 2;
}

void BlankArea(int left, int top, int right, int bottom, uint8_t attr) {
  if (!OnScreen(left, top, right, bottom)) return;
  for (int row = top; row <= bottom; ++row) {
    uint8_t* cell = CellAddress(left, row);
    for (int column = left; column <= right; ++column, cell += 2) {
      cell[0] = kBlank;
      cell[1] = attr;
    }
  }
}

void FreeBlock(int left, int top, int right, int bottom, uint8_t*& block) {
  delete[] block;
  block = nullptr;
  heapBytesInUse -= BlockBytes(left, top, right, bottom);
}

}  // namespace

void SaveArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t*& block) {
  block = nullptr;
  if (!OnScreen(left, top, right, bottom)) return;
  size_t bytes = BlockBytes(left, top, right, bottom);
  if (heapBytesInUse + bytes > kHeapBytes) return;
  block = new (std::nothrow) uint8_t[bytes];
  if (block == nullptr) return;
  heapBytesInUse += bytes;
  size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
  for (int i = 0; i <= bottom - top; ++i) {
    std::memcpy(block + i * rowBytes, CellAddress(left, top + i), rowBytes);
  }
}

void RestoreArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t*& block) {
  if (block == nullptr) return;
  size_t rowBytes = static_cast<size_t>(right - left + 1) * 2;
  for (int i = 0; i <= bottom - top; ++i) {
    std::memcpy(CellAddress(left, top + i), block + i * rowBytes, rowBytes);
  }
  FreeBlock(left, top, right, bottom, block);
}

void DrawPlainBlock(int left, int top, int right, int bottom, const core::Text& title) {
  pc::Window(left, top, right, bottom);
  pc::ClrScr();
  int width = right - left;
  int length = static_cast<int>(title.Length());
  if (width > length + 2) {
    pc::GotoXY((width - length) / 2, 1);
    pc::WriteText(title.View());
  }
  pc::Window(left + 1, top + 1, right - 1, bottom - 1);
}

// Puts the two corners of the console's window encoding (0-based column low, row high)
// back as the active window.
void SetWindowFromCorners(uint16_t topLeft, uint16_t bottomRight) {
  pc::Window((topLeft & 0xFF) + 1, (topLeft >> 8) + 1, (bottomRight & 0xFF) + 1,
             (bottomRight >> 8) + 1);
}

void OpenPopup(PopupWindow& w, int left, int top, int right, int bottom, const core::Text& title,
               uint8_t attr) {
  w.Attr = attr;
  w.OldCursorX = pc::WhereX();
  w.OldCursorY = pc::WhereY();
  w.OldWindowTopLeft = pc::WindowMin();
  w.OldWindowBottomRight = pc::WindowMax();
  w.OldAttr = pc::TextAttr();
  SaveArea(static_cast<uint8_t>(left), static_cast<uint8_t>(top), static_cast<uint8_t>(right + 1),
           static_cast<uint8_t>(bottom + 1), w.SavedCells);
  // The shadow only greys what is already there: the column right of the window and the
  // row below it, once the window is drawn over the rest.
  if (OnScreen(left + 1, top + 1, right + 1, bottom + 1)) {
    for (int row = top + 1; row <= bottom + 1; ++row) {
      uint8_t* cell = CellAddress(left + 1, row);
      for (int column = left + 1; column <= right + 1; ++column, cell += 2) {
        cell[1] = kShadowAttr;
      }
    }
  }
  pc::SetTextAttr(attr);
  DrawPlainBlock(left, top, right, bottom, title);
  pc::ClrScr();
  w.SavedLeft = left;
  w.SavedTop = top;
  w.SavedRight = right + 1;
  w.SavedBottom = bottom + 1;
}

void ClosePopup(PopupWindow& w) {
  if (w.SavedCells != nullptr) {
    RestoreArea(static_cast<uint8_t>(w.SavedLeft), static_cast<uint8_t>(w.SavedTop),
                static_cast<uint8_t>(w.SavedRight), static_cast<uint8_t>(w.SavedBottom),
                w.SavedCells);
  } else {
    BlankArea(w.SavedLeft, w.SavedTop, w.SavedRight, w.SavedBottom, w.OldAttr);
  }
  pc::SetTextAttr(w.OldAttr);
  SetWindowFromCorners(w.OldWindowTopLeft, w.OldWindowBottomRight);
  pc::GotoXY(w.OldCursorX, w.OldCursorY);
}

void SaveScreen() {
  SavedCursorX = pc::WhereX();
  SavedCursorY = pc::WhereY();
  // A save that was never restored is given back to the heap rather than lost.
  if (SavedScreen != nullptr) FreeBlock(1, 1, pc::kScreenColumns, kTerminalRows, SavedScreen);
  SaveArea(1, 1, pc::kScreenColumns, kTerminalRows, SavedScreen);
}

void RestoreScreen() {
  RestoreArea(1, 1, pc::kScreenColumns, kTerminalRows, SavedScreen);
  pc::GotoXY(SavedCursorX, SavedCursorY);
}

}  // namespace screen
