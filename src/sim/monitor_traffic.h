// The world's traffic that the monitor shows: a fixed cycle of frames with the pause before
// each, so runs repeat exactly.
#pragma once

#include <cstdint>
#include <span>

#include "tnc/monitor_frame.h"

namespace sim {

using tnc::Callsign;
using tnc::MonitorFrame;

struct TrafficEntry {
  uint32_t pauseSeconds;  // before this frame
  MonitorFrame frame;
};

std::span<const TrafficEntry> WorldTraffic();

}  // namespace sim
