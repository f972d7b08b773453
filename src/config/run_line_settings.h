// The settings that the command line gave for this run (korvian -b 19200 --parity n --call
// DL1ABC): taken over those read from KORVIAN.DEF, as if typed into ALT-P, so that the
// stop writes them to KORVIAN.DEF as it writes ALT-P's.
#pragma once

namespace config {

// Called by the start sequence after ReadSettingsFile and before the port is opened.
void TakeRunLineSettings();

}  // namespace config
