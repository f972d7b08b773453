// A frame of other stations that the TNC hears, and how the monitor shows it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tnc/callsign.h"

namespace tnc {

struct MonitorFrame {
  Callsign from;
  Callsign to;
  std::vector<Callsign> via;
  size_t repeated = 0;     // how many of the digipeaters have repeated it
  bool connected = false;  // an I-frame of a connection between others (shown with MALL)
  std::string text;        // CR ends lines
};

// "N0WX>WX,N0DIG*:text" and CR: the last digipeater that has repeated is marked with "*";
// the text keeps its own CRs, so a text ending in CR leaves an empty line after it.
std::string FormatMonitorFrame(const MonitorFrame& frame, bool showDigipeaters);

}  // namespace tnc
