// The port map KORVIAN.PRT: which line backs each serial card. One "COMn LINE [CHARSET]" a
// line, '#' starts a comment. LINE is a device path (/dev/ttyUSB0), "loop", "sim",
// "tcp:HOST:PORT" or "rfc2217:HOST:PORT"; CHARSET is what the line carries, cp437 (the
// default), utf-8 or latin-1 (charset_line.h). A port the file does not name is
// /dev/ttySn-1, unless that serial port is the host's own console: such a port is then left
// without a line, so that nothing the program sends reaches the console by default.
// A line "FILES CHARSET" gives the station files' character set, cp437 or utf-8
// (file_text.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"
#include "platform/line.h"

namespace pc {

struct PortMap {
  std::string devices[4] = {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3"};
  bool named[4] = {};        // the file has a line for the port (a faulty one too)
  Charset charsets[4] = {};  // what each line carries
  Charset fileCharset = Charset::kCp437;
  std::vector<std::string> errors;  // German, each naming its line number
};

PortMap ParsePortMap(const std::string& contents);

// Empty when the device text names a line this machine can open (a path starting with '/',
// a line word, a registered kind); otherwise what is wrong with it (German).
std::string DeviceProblem(const std::string& device);

// Whether a device path is one of the host's consoles, given the words of
// /sys/class/tty/console/active ("tty0 ttyS0").
bool IsHostConsole(const std::string& device, const std::string& activeConsoles);

// A line kind that the platform does not know itself (the simulator registers "sim"). com
// is the card the line is opened for (1..4), 0 for none: a line that is a device of its
// own, such as the built-in TNC, may keep state for its card between runs.
using LineFactory = std::unique_ptr<Line> (*)(const std::string& device, std::string& why, int com);
void RegisterLineFactory(const std::string& name, LineFactory factory);

// Opens the line that a device text names for card com (0: for none); nullptr with the
// reason (German) on failure.
std::unique_ptr<Line> OpenLine(const std::string& device, std::string& why, int com = 0);

constexpr const char* kPortMapFile = "KORVIAN.PRT";
constexpr const char* kActiveConsolesFile = "/sys/class/tty/console/active";

// Reads the map from the current directory (missing file: the defaults), reports faulty
// lines on standard error, and attaches a lazy opener for each of the four cards, each line
// in its character set (lineCharset, when given, for every one). A device path or a server
// that is lost while open is taken up again when it comes back. Returns the map as read.
PortMap ConnectPortsFromMap(const char* fileName = kPortMapFile,
                            const char* consolesFile = kActiveConsolesFile,
                            std::optional<Charset> lineCharset = std::nullopt);

}  // namespace pc
