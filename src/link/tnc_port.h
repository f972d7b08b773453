// Opens the TNC's port as Settings name it.
#pragma once

// POSIX declares a function ::link in <unistd.h> (which <memory> and GoogleTest pull in),
// so the subsystem's namespace cannot be a global one of that name. It lives in korvian,
// and the using-directive lets every caller name it link:: as usual.
namespace korvian::link {

// Closes the port when it is open and opens it with the line parameters of Settings; false,
// with the port closed, when Settings name no port that the driver can serve or no UART
// answers there.
bool OpenTncPort();

}  // namespace korvian::link

using namespace korvian;
