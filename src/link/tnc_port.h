// Opens the TNC's port as Settings name it, or ends the program when no UART answers there.
#pragma once

namespace link {

void OpenTncPort();

}  // namespace link
