// Frames of other stations that the TNC hears, as the monitor shows them, and the world's
// traffic: a fixed cycle of frames with the pause before each, so runs repeat exactly.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sim/callsign.h"

namespace sim {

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

struct TrafficEntry {
  uint32_t pauseSeconds;  // before this frame
  MonitorFrame frame;
};

std::span<const TrafficEntry> WorldTraffic();

}  // namespace sim
