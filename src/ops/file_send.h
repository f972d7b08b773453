// Sending a text file to the TNC, paced by its XOFF and XON, closed with the greeting line
// and an end text.
#pragma once

#include "core/text.h"

namespace ops {

void SendFile(core::Text name);
bool CheckTncFlow();

}  // namespace ops
