// The banner at start and the help window of ALT-H.
#pragma once

namespace core {

void PaintBackdrop();
void ShowBanner();
void ShowHelp();

}  // namespace core
