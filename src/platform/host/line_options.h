// The command line's options for the line settings of a run, with picocom's names:
// -b/--baud, --databits, --parity (n, e, o), --stopbits, --flow (none, soft, hard). Each
// takes the values the program's port dialog takes; the speed takes the range of the
// settings file's speed field. With them --call, the station's own callsign.
#pragma once

#include <getopt.h>

#include <string>
#include <vector>

#include "platform/run_line_settings.h"

namespace pc {

// The short options of the table below, in getopt's form.
inline constexpr const char* kLineShortOptions = "b:";

// getopt_long's entries for the line options (no closing entry).
const std::vector<option>& LineOptionEntries();

// Whether getopt_long's answer is one of the line options.
bool IsLineOption(int code);

// Reads the value of a line option into settings. A value out of the option's range is a
// fault: false, with what is wrong (German, the option named as written and the range).
bool ReadLineOption(int code, const std::string& written, const char* value,
                    RunLineSettings& settings, std::string& error);

}  // namespace pc
