// The command line of the real binary: korvian [OPTIONS] [LINE]. The virtual PC takes it
// before the program starts: the station folder (-d), the line for the port in use (LINE,
// in KORVIAN.PRT's words), the line settings for the run (line_options.h), the character
// sets of the lines and the station's files (charset_options.h), how the screen shows
// attribute bit 7, whether Esc typed before a letter is ALT, help and version, and the
// check that a terminal is there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/charset_options.h"
#include "platform/run_line_settings.h"

namespace pc {

struct CommandLine {
  enum class Action : uint8_t { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string line;    // LINE; a relative device path is made absolute from the start folder
  std::string folder;  // -d DIR, empty for the current folder
  RunLineSettings lineSettings;
  bool noBlink = false;  // --no-blink: attribute bit 7 is a bright background
  bool escPrefix = false;  // --esc-prefix: Esc, then a letter typed within a second, is ALT
  RunCharsets charsets;  // --charset, --file-charset
  std::string error;     // kUsageError: what is wrong (German)
};

// Reads the options and the LINE (getopt_long conventions: options and LINE in any order,
// "--" ends the options). startFolder is where the command was given.
CommandLine ParseCommandLine(int argc, char* const* argv, const std::string& startFolder);

// Takes the command line for a run: answers --help and --version (exit code 0) and a faulty
// command line (one line on standard error, 2), goes into the station folder and checks
// that standard input and output are a terminal (a message, 1), then connects the ports
// from KORVIAN.PRT there, puts LINE on the port in use, keeps the line settings for the
// program (LineSettingsForRun) and sets the station files' character set. Returns the exit
// code when the program is not to run; nothing is written into any folder before the
// program runs. An argument quoted in a message has its control characters shown as \xNN.
std::optional<int> TakeCommandLine(int argc, char** argv, std::string_view version);

}  // namespace pc
