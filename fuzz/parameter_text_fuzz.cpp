// The built-in TNC's parameter file as any bytes: the reading ends, counts no more lines than
// the text has, names a bad line within it, and leaves parameters whose text the TNC reads
// back whole and unchanged, so the file it writes after a damaged one is a good one.
#include <algorithm>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "tnc/parameter_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tnc::Parameters params;
  const tnc::ParameterTextReading reading = tnc::ReadParameterText(text, params);
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  fuzz::Check(reading.linesTaken + reading.badLines <= lines, "no more lines than the text");
  fuzz::Check((reading.badLines == 0) == (reading.firstBadLine == 0), "a bad line is named");
  fuzz::Check(reading.firstBadLine <= lines, "the bad line is one of the text");

  const std::string written = tnc::FormatParameterText(params);
  tnc::Parameters again;
  const tnc::ParameterTextReading reread = tnc::ReadParameterText(written, again);
  fuzz::Check(reread.badLines == 0, "the text written is read without a bad line");
  fuzz::Check(tnc::FormatParameterText(again) == written, "and gives the same parameters");
  return 0;
}
