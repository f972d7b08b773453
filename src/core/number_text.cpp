// The program's one number syntax: decimal or "$" hexadecimal, with an optional sign.
#include "core/number_text.h"

namespace core {

namespace {

int DigitValue(char c, int base) {
  int d = -1;
  if (c >= '0' && c <= '9') d = c - '0';
  if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
  return d < base ? d : -1;
}

}  // namespace

bool ParseNumber(std::string_view s, int64_t& value) {
  size_t pos = 0;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
  int base = 10;
  if (pos < s.size() && s[pos] == '$') {
    base = 16;
    ++pos;
  }
  if (pos == s.size()) return false;
  int64_t result = 0;
  for (; pos < s.size(); ++pos) {
    int d = DigitValue(s[pos], base);
    if (d < 0) return false;
    result = result * base + d;
    if (result > 0xFFFFFFFFLL) return false;
  }
  value = negative ? -result : result;
  return true;
}

}  // namespace core
