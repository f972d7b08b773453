// The charset options: their table entries and the reading of their values.
#include "platform/charset_options.h"

namespace pc {

namespace {

// getopt_long's answers: above the codes of the other long-only options (line_options.cpp,
// command_line.cpp).
enum CharsetOptionCode : int { kCharsetCode = 0x300, kFileCharsetCode };

}  // namespace

const std::vector<option>& CharsetOptionEntries() {
  static const std::vector<option> entries = {
      {"charset", required_argument, nullptr, kCharsetCode},
      {"file-charset", required_argument, nullptr, kFileCharsetCode},
  };
  return entries;
}

bool IsCharsetOption(int code) {
  return code == kCharsetCode || code == kFileCharsetCode;
}

bool ReadCharsetOption(int code, const char* value, RunCharsets& charsets, std::string& error) {
  Charset charset = Charset::kCp437;
  const bool lines = code == kCharsetCode;
  const std::string problem =
      lines ? LineCharsetProblem(value, charset) : FileCharsetProblem(value, charset);
  if (!problem.empty()) {
    error = std::string(lines ? "--charset" : "--file-charset") + ": " + problem;
    return false;
  }
  (lines ? charsets.lines : charsets.files) = charset;
  return true;
}

}  // namespace pc
