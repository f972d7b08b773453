// The frame names the tests of the AX.25 side use, and a frame written in one line.
#pragma once

#include <string>
#include <utility>

#include "tnc/ax25_frame.h"

namespace tnctest {

using tnc::Callsign;
using tnc::Digipeater;
using tnc::Frame;
using tnc::FrameType;

// A frame from one station to another, straight (no digipeaters).
inline Frame MakeFrame(const Callsign& to, const Callsign& from, FrameType type, bool command,
                       bool pf, int ns = 0, int nr = 0, std::string info = {}) {
  Frame frame;
  frame.to = to;
  frame.from = from;
  frame.type = type;
  frame.command = command;
  frame.pollFinal = pf;
  frame.ns = ns;
  frame.nr = nr;
  frame.info = std::move(info);
  return frame;
}

}  // namespace tnctest
