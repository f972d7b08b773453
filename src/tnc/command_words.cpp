// Upper case, trimming and the split into command word and arguments.
#include "tnc/command_words.h"

#include <cctype>

namespace tnc {

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view text) {
  size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void SplitCommand(std::string_view line, std::string& word, std::string& rest) {
  size_t blank = line.find(' ');
  word = Upper(line.substr(0, blank));
  rest = blank == std::string_view::npos ? std::string() : Trim(line.substr(blank));
}

}  // namespace tnc
