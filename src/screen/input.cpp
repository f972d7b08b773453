// Placeholder.
#include "screen/input.h"
namespace screen {
void InputLine(core::Text&, uint8_t) {}
void InputField(core::Text&, uint8_t, uint8_t) {}
}  // namespace screen
