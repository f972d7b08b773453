// The monitor's frame layout.
#include "tnc/monitor_frame.h"

namespace tnc {

std::string FormatMonitorFrame(const MonitorFrame& frame, bool showDigipeaters) {
  std::string line = frame.from.Text() + ">" + frame.to.Text();
  if (showDigipeaters) {
    for (size_t i = 0; i < frame.via.size(); ++i) {
      line += "," + frame.via[i].Text();
      if (i + 1 == frame.repeated) line += "*";
    }
  }
  return line + ":" + frame.text + "\r";
}

}  // namespace tnc
