// A foreground and background colour, as the settings keep them and the screen uses them.
#pragma once

#include <cstdint>

namespace core {

struct ColorPair {
  int16_t Fg = 0;
  int16_t Bg = 0;
};

}  // namespace core
