// KORVIAN's built-in TNC given a busy 9600 bit/s channel's UI frames by a KISS modem on
// TCP, the whole monitor on, the COM port at its default 9600 bit/s (which carries less
// than the monitor shows of them): the program's wake-ups a second and CPU share.
#pragma once

#include <string>

#include "figures.h"

namespace bench {

// false, with the reason on stderr, when the program did not come up on the modem.
bool MeasureTncFlood(const std::string& binary, int seconds, Figures& figures);

}  // namespace bench
