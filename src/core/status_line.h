// Row 25: callsign, line settings, port address, log, bell and remote marks.
#pragma once

namespace core {

void DrawStatusLine();

}  // namespace core
