// Placeholder.
#include "config/colour_dialog.h"
namespace config {
void ColourDialog() {}
void EditColorPair(int16_t&, int16_t&) {}
int ReadNumberInRange(int lo, int) { return lo; }
}  // namespace config
