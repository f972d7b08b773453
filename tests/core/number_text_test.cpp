#include "core/number_text.h"

#include <gtest/gtest.h>

namespace core {
namespace {

struct NumberCase {
  const char* text;
  bool isNumber;
  int64_t value;
};

TEST(NumberText, AcceptsSignedDecimalAndDollarHexOnly) {
  const NumberCase cases[] = {
      {"9600", true, 9600},      {"$2580", true, 9600}, {"$3e8", true, 1000}, {"-5", true, -5},
      {"+7", true, 7},           {"$", false, 0},       {"", false, 0},       {"12 ", false, 0},
      {" 12", false, 0},         {"COM1", false, 0},    {"-", false, 0},      {"$G", false, 0},
      {"99999999999", false, 0},
  };
  for (const NumberCase& c : cases) {
    int64_t value = 0;
    EXPECT_EQ(ParseNumber(c.text, value), c.isNumber) << c.text;
    if (c.isNumber) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

}  // namespace
}  // namespace core
