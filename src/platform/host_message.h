// Messages of the virtual PC on the host terminal (a faulty port map line, a port that is
// absent, a line lost during the run). They quote texts from outside, such as the lines of
// KORVIAN.PRT and device names, so every control character in them is shown as \xNN and
// none can reach the host terminal as a command (a title change, a cleared screen).
#pragma once

#include <string>
#include <string_view>

namespace pc {

// The text with every control character shown as \xNN (two upper-case hex digits): the
// codes 00h-1Fh and 7Fh, the C1 controls 80h-9Fh in their UTF-8 form (each of their two
// bytes), and every byte that is no part of a valid UTF-8 character. Everything else,
// UTF-8 letters included, stays as it is.
std::string ShowControls(std::string_view text);

// Writes "KORVIAN: ", the text with its control characters shown, and a line end to the
// host's standard error.
void PrintHostMessage(std::string_view text);

}  // namespace pc
