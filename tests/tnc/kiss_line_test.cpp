// The built-in TNC as the line "kiss:…": the device texts it takes, and a modem on TCP that
// is not there at first, answers later, carries a connect and goes away again.
#include "tnc/kiss_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "frame_bytes.h"
#include "platform/clock.h"
#include "tnc/ax25_frame.h"
#include "tnc/kiss.h"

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

// A modem played by the test: a listening socket on 127.0.0.1.
class TestModem {
 public:
  explicit TestModem(uint16_t port = 0) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    bound_ = bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(listener_, 1) == 0 &&
             getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    port_ = ntohs(address.sin_port);
  }
  ~TestModem() {
    Hangup();
    close(listener_);
  }
  bool Bound() const { return bound_; }
  uint16_t Port() const { return port_; }
  bool Accept() {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 2000) != 1) return false;
    client_ = accept(listener_, nullptr, nullptr);
    return client_ >= 0;
  }
  // What the TNC has written, waiting up to a second for the first byte.
  std::string Read() {
    std::string bytes;
    pollfd p{client_, POLLIN, 0};
    for (int wait = 1000; poll(&p, 1, wait) == 1; wait = 50) {
      char buffer[512];
      ssize_t got = read(client_, buffer, sizeof buffer);
      if (got <= 0) break;
      bytes.append(buffer, static_cast<size_t>(got));
    }
    return bytes;
  }
  void Write(const std::string& bytes) {
    ASSERT_EQ(write(client_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void Hangup() {
    if (client_ >= 0) close(client_);
    client_ = -1;
  }

 private:
  int listener_ = -1;
  int client_ = -1;
  uint16_t port_ = 0;
  bool bound_ = false;
};

class KissLineOnTcp : public ::testing::Test {
 protected:
  void SetUp() override { pc::UseVirtualClock(true); }
  void TearDown() override { pc::UseVirtualClock(false); }

  std::string Answer(tnc::KissLine& line, const std::string& typed) {
    for (char c : typed) line.Send(static_cast<uint8_t>(c));
    std::string answer;
    for (int i = 0; i < 200; ++i) {
      pc::DelayUs(1000);
      line.Service(pc::NowUs());
      for (uint8_t byte = 0; line.Receive(byte);) answer += static_cast<char>(byte);
    }
    return answer;
  }
};

TEST_F(KissLineOnTcp, TheTncWorksWithoutTheModemTakesItUpWhenItAnswersAndLosesItAgain) {
  uint16_t port = 0;
  {
    TestModem probe;  // a free port, closed again: nobody answers there yet
    ASSERT_TRUE(probe.Bound());
    port = probe.Port();
  }
  tnc::KissLine line(tnc::ModemAddress{true, "127.0.0.1:" + std::to_string(port), 0}, pc::NowUs());
  line.SetModemControl(true, true);
  const std::string notice = line.LostNotice();
  EXPECT_EQ(notice.rfind("Modem 127.0.0.1:", 0), 0u) << notice;
  EXPECT_NE(notice.find("warte aufs Modem \u2026"), std::string::npos) << notice;
  EXPECT_NE(Answer(line, "MYCALL N0ME\r").find("MYCALL   was NOCALL\r\ncmd:"), std::string::npos);

  TestModem modem(port);
  ASSERT_TRUE(modem.Bound());
  pc::DelayUs(3'000'000);  // the next attempt
  line.Service(pc::NowUs());
  ASSERT_TRUE(modem.Accept());
  EXPECT_TRUE(line.LostNotice().empty());
  EXPECT_EQ(ToHex(modem.Read()), "C0 01 1E C0 C0 02 3F C0 C0 03 0A C0 C0 05 00 C0");

  tnc::Frame sabm;
  sabm.to = tnc::Callsign{"N0ME", 0};
  sabm.from = tnc::Callsign{"N0PEER", 0};
  sabm.type = tnc::FrameType::kSabm;
  sabm.pollFinal = true;
  modem.Write(tnc::KissEncode(tnc::KissCommand::kData, tnc::EncodeFrame(sabm)));
  EXPECT_NE(Answer(line, "").find("*** CONNECTED to N0PEER"), std::string::npos);
  tnc::KissDecoder decoder(400);
  std::vector<std::string> frames;
  decoder.Feed(modem.Read(), [&](std::string_view frame) { frames.emplace_back(frame); });
  ASSERT_EQ(frames.size(), 1u);
  tnc::Frame ua;
  ASSERT_EQ(tnc::DecodeFrame(frames[0], ua), tnc::DecodeError::kNone);
  EXPECT_EQ(ua.type, tnc::FrameType::kUa);

  modem.Hangup();
  Answer(line, "");
  EXPECT_FALSE(line.LostNotice().empty());
}

}  // namespace
}  // namespace tnctest
