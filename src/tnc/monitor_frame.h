// A frame of other stations that the TNC hears, and how the monitor shows it: the header
// "FROM>TO,DIGI*,DIGI" (the last digipeater that has repeated marked with "*"), with MSTAMP
// the time " [mm/dd/yy  hh:mm:ss]", with MCOM the control field " <UI C>", and for I and UI
// frames ":" and the text (on a line of its own with HEADERLN).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tnc/ax25_frame.h"
#include "tnc/callsign.h"

namespace tnc {

struct MonitorFrame {
  Callsign from;
  Callsign to;
  std::vector<Callsign> via;
  size_t repeated = 0;     // how many of the digipeaters have repeated it
  bool connected = false;  // an I-frame of a connection between others (shown with MALL)
  std::string text;        // CR ends lines
  // The control field as MCOM shows it ("UI C", "I C S0 R1", "RR R F R3"); empty for the
  // simulated world's frames, which show none.
  std::string control = {};
  bool infoFrame = true;  // I or UI: shown without MCOM too
  bool broken = false;    // could not be decoded: only control is shown
};

// The frame as heard on the air.
MonitorFrame HeardFrame(const Frame& frame);
// A frame that could not be decoded, of this many bytes.
MonitorFrame BrokenFrame(size_t bytes);

struct MonitorStyle {
  bool digipeaters = true;  // MRPT
  bool control = false;     // MCOM
  bool headerLine = false;  // HEADERLN
  std::string stamp;        // MSTAMP: the time, or empty
};

// The monitor's lines for the frame, each ended by CR; the text keeps its own CRs, so a
// text ending in CR leaves an empty line after it.
std::string FormatMonitorFrame(const MonitorFrame& frame, const MonitorStyle& style);

// The line that stands for frames the monitor left out because the terminal could not take
// them in time: "*** monitor: 17 frames left out", ended by CR.
std::string LeftOutText(size_t frames);

}  // namespace tnc
