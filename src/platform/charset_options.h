// The command line's options for the character sets of a run: --charset for the lines, over
// the words after the lines in KORVIAN.PRT, and --file-charset for the station files, over
// its FILES line (charset.h has the sets).
#pragma once

#include <getopt.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/charset.h"

namespace pc {

// What the command line gave; nothing where an option was not given.
struct RunCharsets {
  std::optional<Charset> lines;
  std::optional<Charset> files;
};

// getopt_long's entries for the charset options (no closing entry).
const std::vector<option>& CharsetOptionEntries();

// Whether getopt_long's answer is one of the charset options.
bool IsCharsetOption(int code);

// Reads the value of a charset option into charsets. A word that names no set the option
// takes is a fault: false, with what is wrong (German, the option named).
bool ReadCharsetOption(int code, const char* value, RunCharsets& charsets, std::string& error);

}  // namespace pc
