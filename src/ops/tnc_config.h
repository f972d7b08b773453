// ALT-C, the upload of KORVIAN.INI and the callsign, and the greeting line of ALT-T.
#pragma once

namespace ops {

void UploadTncConfig();
void SendGreeting();

}  // namespace ops
