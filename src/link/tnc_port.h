// Opens the TNC's port as Settings name it.
#pragma once

namespace serial {

// Closes the port when it is open and opens it with the line parameters of Settings; false,
// with the port closed, when Settings name no port that the driver can serve or no UART
// answers there.
bool OpenTncPort();

}  // namespace serial
