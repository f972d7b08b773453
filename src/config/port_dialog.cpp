// Placeholder.
#include "config/port_dialog.h"
namespace config {
void PortParameterDialog() {}
core::Text NumberToText(uint16_t) { return {}; }
uint16_t TextToNumber(const core::Text&) { return 0; }
}  // namespace config
