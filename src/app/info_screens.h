// The banner at start and the help window of ALT-H.
#pragma once

namespace app {

void PaintBackdrop();
void ShowBanner();
void ShowHelp();

}  // namespace app
