// KORVIAN.DEF: the Settings record as eighteen lines of text, read at start, written at stop.
#pragma once

namespace config {

void ReadSettingsFile();
void WriteSettingsFile();

}  // namespace config
