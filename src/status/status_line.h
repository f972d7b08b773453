// Row 25: callsign, line settings, port address, log, bell and remote marks.
#pragma once

namespace status {

void DrawStatusLine();
// The same from the middle of other output: the window, the colours and the cursor in
// force before are in force again afterwards.
void RedrawStatusLineInPlace();

}  // namespace status
