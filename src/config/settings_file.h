// KORVIAN.DEF: the Settings record as eighteen lines of text, read at start, written at stop.
#pragma once

#include "core/text.h"

namespace config {

void ReadSettingsFile();
// Writes KORVIAN.DEF from Settings. A failure is reported at the cursor, and its message
// (without the bell) is returned as well, so that the stop can leave it on the closing
// screen; empty when the file was written.
core::Text WriteSettingsFile();

}  // namespace config
