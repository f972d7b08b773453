// The monitor's frame layout.
#include "tnc/monitor_frame.h"

namespace tnc {
namespace {

const char* TypeName(FrameType type) {
  switch (type) {
    case FrameType::kI:
      return "I";
    case FrameType::kRr:
      return "RR";
    case FrameType::kRnr:
      return "RNR";
    case FrameType::kRej:
      return "REJ";
    case FrameType::kSrej:
      return "SREJ";
    case FrameType::kSabm:
      return "C";
    case FrameType::kSabme:
      return "CE";
    case FrameType::kDisc:
      return "D";
    case FrameType::kDm:
      return "DM";
    case FrameType::kUa:
      return "UA";
    case FrameType::kFrmr:
      return "FRMR";
    case FrameType::kXid:
      return "XID";
    case FrameType::kTest:
      return "TEST";
    case FrameType::kUi:
      return "UI";
    case FrameType::kUnknown:
      break;
  }
  return "????";
}

// "I C P S0 R1": the kind, command or response, poll or final, the sequence numbers; FRMR
// adds its three bytes, an unknown control field its byte, a PID other than F0 itself.
std::string ControlText(const Frame& frame) {
  std::string text = TypeName(frame.type);
  text += frame.command ? " C" : " R";
  if (frame.pollFinal) text += frame.command ? " P" : " F";
  if (frame.type == FrameType::kI) text += " S" + std::to_string(frame.ns);
  if (IsNumbered(frame.type)) text += " R" + std::to_string(frame.nr);
  if (frame.type == FrameType::kFrmr) text += " " + HexBytes(frame.info);
  if (frame.type == FrameType::kUnknown)
    text += " " + HexBytes(std::string(1, char(frame.control)));
  if (CarriesInfo(frame.type) && frame.pid != kPidNoLayer3) {
    text += " PID " + HexBytes(std::string(1, static_cast<char>(frame.pid)));
  }
  return text;
}

}  // namespace

MonitorFrame HeardFrame(const Frame& frame) {
  MonitorFrame heard;
  heard.from = frame.from;
  heard.to = frame.to;
  for (size_t i = 0; i < frame.via.size(); ++i) {
    heard.via.push_back(frame.via[i].call);
    if (frame.via[i].repeated) heard.repeated = i + 1;
  }
  heard.connected = frame.type != FrameType::kUi;
  heard.infoFrame = CarriesInfo(frame.type);
  if (heard.infoFrame) heard.text = frame.info;
  heard.control = ControlText(frame);
  return heard;
}

MonitorFrame BrokenFrame(size_t bytes) {
  MonitorFrame heard;
  heard.connected = true;
  heard.infoFrame = false;
  heard.broken = true;
  heard.control = "???? " + std::to_string(bytes) + " bytes";
  return heard;
}

std::string FormatMonitorFrame(const MonitorFrame& frame, const MonitorStyle& style) {
  if (frame.broken) return "<" + frame.control + ">\r";
  std::string line = frame.from.Text() + ">" + frame.to.Text();
  if (style.digipeaters) {
    for (size_t i = 0; i < frame.via.size(); ++i) {
      line += "," + frame.via[i].Text();
      if (i + 1 == frame.repeated) line += "*";
    }
  }
  if (!style.stamp.empty()) line += " [" + style.stamp + "]";
  if (style.control && !frame.control.empty()) line += " <" + frame.control + ">";
  if (!frame.infoFrame) return line + "\r";
  return line + (style.headerLine ? ":\r" : ":") + frame.text + "\r";
}

std::string LeftOutText(size_t frames) {
  return "*** monitor: " + std::to_string(frames) + (frames == 1 ? " frame" : " frames") +
         " left out\r";
}

}  // namespace tnc
