// The words of a typed command line, as the TNC and the simulated stations read them:
// blanks separate, case does not matter.
#pragma once

#include <string>
#include <string_view>

namespace tnc {

std::string Upper(std::string_view text);
// Without leading and trailing blanks.
std::string Trim(std::string_view text);
// The first word of a line (upper case) and what follows it (trimmed).
void SplitCommand(std::string_view line, std::string& word, std::string& rest);

}  // namespace tnc
