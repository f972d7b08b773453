// Pop-up windows with a title and a shadow that save and restore the screen under them,
// and the save and restore of the terminal area around an external program.
#pragma once

#include <cstdint>

#include "core/text.h"

namespace screen {

struct PopupWindow {
  uint8_t* SavedCells = nullptr;
  uint8_t Attr = 0;
  uint8_t OldAttr = 0;
  int SavedLeft = 0;
  int SavedTop = 0;
  int SavedRight = 0;
  int SavedBottom = 0;
  int OldCursorX = 1;
  int OldCursorY = 1;
  uint16_t OldWindowTopLeft = 0;
  uint16_t OldWindowBottomRight = 0;
};

void OpenPopup(PopupWindow& w, int left, int top, int right, int bottom, const core::Text& title,
               uint8_t attr);
void ClosePopup(PopupWindow& w);
void SaveArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t*& block);
void RestoreArea(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t*& block);
void DrawPlainBlock(int left, int top, int right, int bottom, const core::Text& title);
// Makes the window that pc::WindowMin and pc::WindowMax gave the active window again.
void SetWindowFromCorners(uint16_t topLeft, uint16_t bottomRight);
void SaveScreen();
void RestoreScreen();

}  // namespace screen
