// Placeholder.
#include "core/info_screens.h"
namespace core {
void PaintBackdrop() {}
void ShowBanner() {}
void ShowHelp() {}
}  // namespace core
