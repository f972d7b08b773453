#include <gtest/gtest.h>

#include "link/serial.h"

namespace serial {
namespace {

TEST(LineParameters, DivisorRoundsToNearestAndHalvesToEven) {
  const struct {
    uint16_t baud;
    uint16_t divisor;
  } cases[] = {{9600, 12},  {1200, 96}, {110, 1047}, {65535, 2},
               {1024, 112}, {3072, 38}, {115, 1002}, {4, 28800}};
  for (const auto& c : cases) EXPECT_EQ(BaudDivisor(c.baud), c.divisor) << c.baud;
}

TEST(LineParameters, SpeedsBelowFourHaveNoDivisor) {
  for (uint16_t baud : {0, 1, 3}) EXPECT_EQ(BaudDivisor(baud), 0) << baud;
}

TEST(LineParameters, LineControlFromDataBitsParityLetterAndStopBits) {
  const struct {
    uint8_t dataBits;
    char parity;
    uint8_t stopBits;
    uint8_t lcr;
  } cases[] = {
      {7, 'e', 1, 0x1A},
      {8, 'N', 1, 0x03},
      {8, 'n', 2, 0x07},
      {7, 'u', 2, 0x0E},
      {8, 'x', 1, 0x03},
      {7, 'G', 1, 0x1A},
      {8, 'o', 1, 0x0B},
      {5, 'N', 1, 0x00},
      // beyond the limits: the nearest limit, never a bit outside the framing
      {4, 'N', 1, 0x00},
      {9, 'N', 1, 0x03},
      {8, 'N', 0, 0x03},
      {8, 'N', 3, 0x07},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineControlValue(c.dataBits, c.parity, c.stopBits), c.lcr)
        << int(c.dataBits) << c.parity << int(c.stopBits);
  }
}

}  // namespace
}  // namespace serial
