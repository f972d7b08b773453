// The TNC's parameters as a text that a person reads and a TNC takes: one TNC command a
// line, "COMMAND value" with the command's full name and the value as the TNC shows it
// ("MYCALL DL1ABC-1", "UNPROTO CQ VIA WIDE1-1", "BTEXT %" for an empty BTEXT, "ECHO ON",
// "STREAMSWITCH $7C"): MYCALL, UNPROTO, BEACON and BTEXT first, then every parameter of
// the table (parameters.h) in alphabetical order. Not DAYTIME: a TNC-2's clock does not
// live through a power cut.
#pragma once

#include <string>
#include <string_view>

#include "tnc/parameters.h"

namespace tnc {

std::string FormatParameterText(const Parameters& params);

struct ParameterTextReading {
  int linesTaken = 0;
  int badLines = 0;      // lines that are no such command, or hold a value it refuses
  int firstBadLine = 0;  // its number, from 1
};

// Sets what the text's lines say over the parameters as they are. A line may end with CR
// LF; empty lines mean nothing; the names are those of the text (any case, never
// abbreviated). A parameter without a line keeps its value, and so does one whose line
// cannot be read: one bad line costs no other parameter.
ParameterTextReading ReadParameterText(std::string_view text, Parameters& params);

}  // namespace tnc
