// KORVIAN.DEF: the Settings record as eighteen lines of text, read at start, written at stop.
#pragma once

#include "core/settings.h"
#include "core/text.h"

namespace config {

// Reads KORVIAN.DEF over Settings, reporting a file that cannot be opened or a damaged one
// at the cursor, with a pause to read it.
void ReadSettingsFile();
// The settings that KORVIAN.DEF gives over the defaults, read without a word on the screen
// and without touching Settings.
core::SettingsRecord SettingsInFile();
// Writes KORVIAN.DEF from Settings. A failure is reported at the cursor, and its message
// (without the bell) is returned as well, so that the stop can leave it on the closing
// screen; empty when the file was written.
core::Text WriteSettingsFile();

}  // namespace config
