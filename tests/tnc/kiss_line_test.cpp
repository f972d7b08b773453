// The built-in TNC as the line "kiss:…": the device texts it takes.
#include "tnc/kiss_line.h"

#include <gtest/gtest.h>

namespace tnctest {
namespace {

struct DeviceCase {
  const char* name;
  const char* device;
  bool ok;
  bool tcp;
  const char* where;
  uint32_t speed;
};

void PrintTo(const DeviceCase& c, std::ostream* os) {
  *os << c.name;
}

const DeviceCase kDeviceCases[] = {
    {"TcpWithoutPortTakes8001", "kiss:tcp:127.0.0.1", true, true, "127.0.0.1:8001", 0},
    {"TcpWithPort", "kiss:tcp:radiopi:9000", true, true, "radiopi:9000", 0},
    {"TcpIpv6", "kiss:tcp:[::1]", true, true, "[::1]:8001", 0},
    {"SerialAt9600", "kiss:/dev/ttyUSB0", true, false, "/dev/ttyUSB0", 9600},
    {"SerialWithSpeed", "kiss:/dev/ttyACM0,19200", true, false, "/dev/ttyACM0", 19200},
    {"NothingAfterKiss", "kiss:", false, false, "", 0},
    {"NoHost", "kiss:tcp:", false, false, "", 0},
    {"PortOutOfRange", "kiss:tcp:host:99999", false, false, "", 0},
    {"DeviceWithoutPath", "kiss:ttyUSB0", false, false, "", 0},
    {"SpeedNoNumber", "kiss:/dev/ttyUSB0,fast", false, false, "", 0},
    {"SpeedZero", "kiss:/dev/ttyUSB0,0", false, false, "", 0},
    {"SpeedMissing", "kiss:/dev/ttyUSB0,", false, false, "", 0},
};

class KissDevice : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(KissDevice, IsReadAsTheModemsAddressOrRefusedWithAReason) {
  const DeviceCase& c = GetParam();
  tnc::ModemAddress address;
  std::string why;
  ASSERT_EQ(tnc::ParseKissDevice(c.device, address, why), c.ok) << why;
  if (!c.ok) {
    EXPECT_NE(why.find(c.device), std::string::npos) << why;
    return;
  }
  EXPECT_EQ(address.tcp, c.tcp);
  EXPECT_EQ(address.where, c.where);
  if (!c.tcp) {
    EXPECT_EQ(address.speed, c.speed);
  }
}

INSTANTIATE_TEST_SUITE_P(KissLine, KissDevice, ::testing::ValuesIn(kDeviceCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tnctest
