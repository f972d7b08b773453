// ALT-F: the four colour pairs.
#pragma once

#include <cstdint>

namespace config {

void ColourDialog();
void EditColorPair(int16_t& fg, int16_t& bg);
int ReadNumberInRange(int lo, int hi);

}  // namespace config
