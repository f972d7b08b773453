// Opens the TNC's port as Settings name it, or ends the program when no UART answers there.
#pragma once

// POSIX declares a function ::link in <unistd.h> (which <memory> and GoogleTest pull in),
// so the subsystem's namespace cannot be a global one of that name. It lives in korvian,
// and the using-directive lets every caller name it link:: as usual.
namespace korvian::link {

void OpenTncPort();

}  // namespace korvian::link

using namespace korvian;
