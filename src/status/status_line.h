// Row 25: callsign, line settings, port address, log, bell and remote marks.
#pragma once

namespace status {

void DrawStatusLine();

}  // namespace status
