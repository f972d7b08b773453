// Placeholder.
#include "screen/popup.h"
namespace screen {
void OpenPopup(PopupWindow&, int, int, int, int, const core::Text&, uint8_t) {}
void ClosePopup(PopupWindow&) {}
void SaveArea(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t*&) {}
void RestoreArea(uint8_t, uint8_t, uint8_t, uint8_t, uint8_t*&) {}
void DrawPlainBlock(int, int, int, int, const core::Text&) {}
void SaveScreen() {}
void RestoreScreen() {}
}  // namespace screen
