// Texts made from the PC clock: the TNC clock command "DAY  yyMMddhhmm" and CR, and the
// time-and-date text "hh:mm:ss***dd-MM-yyyy" of the greeting line.
#include "ops/clock_text.h"

#include <string>

#include "output/output.h"
#include "platform/clock.h"

namespace ops {

namespace {

// Numbers are appended right-aligned in two places, so the blanks that pad them become
// zeros; the leading two characters are then dropped (the century, or the two blanks the
// text starts with).
core::Text ZeroPaddedWithoutFirstTwo(core::Text text) {
  for (size_t i = 0; i < text.Length(); ++i) {
    if (text[i] == ' ') text.Set(i, '0');
  }
  text.Delete(0, 2);
  return text;
}

uint16_t Field(int value) {
  return static_cast<uint16_t>(value);
}

}  // namespace

core::Text AppendNumber(const core::Text& prefix, uint16_t number) {
  core::Text text = prefix;
  if (number < 10) text += ' ';
  text += std::to_string(number);
  return text;
}

core::Text BuildDayCommand() {
  const pc::DateTime now = pc::GetDateTime();
  core::Text digits;
  digits = AppendNumber(digits, Field(now.year));
  digits = AppendNumber(digits, Field(now.month));
  digits = AppendNumber(digits, Field(now.day));
  digits = AppendNumber(digits, Field(now.hour));
  digits = AppendNumber(digits, Field(now.minute));
  core::Text command = "DAY  ";
  command += ZeroPaddedWithoutFirstTwo(digits);
  command += static_cast<char>(ascii::kCr);
  return command;
}

core::Text BuildDateTimeText() {
  const pc::DateTime now = pc::GetDateTime();
  core::Text text = "  ";
  text = AppendNumber(text, Field(now.hour));
  text += ':';
  text = AppendNumber(text, Field(now.minute));
  text += ':';
  text = AppendNumber(text, Field(now.second));
  text += "***";
  text = AppendNumber(text, Field(now.day));
  text += '-';
  text = AppendNumber(text, Field(now.month));
  text += '-';
  text = AppendNumber(text, Field(now.year));
  return ZeroPaddedWithoutFirstTwo(text);
}

}  // namespace ops
