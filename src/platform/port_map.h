// The port map KORVIAN.PRT: which line backs each serial card. One "COMn LINE" a line,
// '#' starts a comment. LINE is a device path (/dev/ttyUSB0), "loop", "sim",
// "tcp:HOST:PORT" or "rfc2217:HOST:PORT". A port the file does not name is /dev/ttySn-1.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/line.h"

namespace pc {

struct PortMap {
  std::string devices[4] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  std::vector<std::string> errors;  // German, each naming its line number
};

PortMap ParsePortMap(const std::string& contents);

// A line kind that the platform does not know itself (the simulator registers "sim").
using LineFactory = std::unique_ptr<Line> (*)(const std::string& device, std::string& why);
void RegisterLineFactory(const std::string& name, LineFactory factory);

// Opens the line that a device text names; nullptr with the reason (German) on failure.
std::unique_ptr<Line> OpenLine(const std::string& device, std::string& why);

// Reads the map from the current directory (missing file: the defaults), reports faulty
// lines on standard error, and attaches a lazy opener for each of the four cards. A device
// path or a server that is lost while open is taken up again when it comes back.
void ConnectPortsFromMap(const char* fileName = "KORVIAN.PRT");

}  // namespace pc
