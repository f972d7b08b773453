// ALT-M: running a macro file line by line.
#pragma once

#include "core/text.h"

namespace macro {

// False when the macro file could not be read further: the program must end.
bool RunMacro();
void WaitForText(core::Text text);

}  // namespace macro
