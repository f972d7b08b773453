// ALT-M: running a macro file line by line.
#pragma once

#include "core/text.h"

namespace macro {

void RunMacro();
void WaitForText(core::Text text);

}  // namespace macro
