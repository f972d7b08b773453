// The KISS radio side around the links: the modem's parameters, bad input from the radio,
// frames for others, and a modem that goes away and comes back.
#include <gtest/gtest.h>

#include "kiss_peer.h"

namespace tnctest {
namespace {

constexpr uint64_t kSecondUs = 1'000'000;

TEST(KissRadio, TheModemGetsItsParametersWhenItComesUpAndWhenOneIsSet) {
  KissBench bench;
  bench.radio->ModemUp();
  EXPECT_EQ(ToHex(bench.modem.raw), "C0 01 1E C0 C0 02 3F C0 C0 03 0A C0 C0 05 00 C0");
  bench.modem.raw.clear();
  bench.driver.Type("TXDELAY 50\rFULLDUP ON\rSLOTTIME 3\rPERSIST 255\rFRACK 5\r");
  EXPECT_EQ(ToHex(bench.modem.raw), "C0 01 32 C0 C0 05 01 C0 C0 03 03 C0 C0 02 FF C0");
  bench.modem.raw.clear();
  bench.driver.Type("RESET\r");  // the defaults, for the modem too
  EXPECT_EQ(ToHex(bench.modem.raw), "C0 01 1E C0 C0 02 3F C0 C0 03 0A C0 C0 05 00 C0");
}

struct BadInput {
  const char* name;
  std::string bytes;
};

void PrintTo(const BadInput& c, std::ostream* os) {
  *os << c.name;
}

std::string Kiss(const std::string& data) {
  return tnc::KissEncode(tnc::KissCommand::kData, data);
}

std::vector<BadInput> BadInputs() {
  tnc::Frame unknown = KissBench::FromPeer(FrameType::kUnknown, true, true);
  unknown.control = 0xAF;
  std::string sabm = tnc::EncodeFrame(KissBench::FromPeer(FrameType::kSabm, true, true));
  std::string brokenAddress = sabm;
  brokenAddress[2] = 'a' << 1;
  return {
      {"TooShort", Kiss(sabm.substr(0, 10))},
      {"BrokenAddress", Kiss(brokenAddress)},
      {"ControlSenselessOutsideALink", Kiss(tnc::EncodeFrame(unknown))},
      {"LoneFesc", "\xC0" + std::string(1, '\0') + sabm.substr(0, 5) + "\xDB\xC0"},
      {"TenThousandBytes", Kiss(sabm + std::string(10'000, 'x'))},
  };
}

class KissBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(KissBadInput, IsDroppedAndCountedAndAGoodFrameAfterItIsTaken) {
  KissBench bench;
  bench.HearBytes(GetParam().bytes);
  EXPECT_EQ(bench.radio->Counts().dropped, 1u);
  EXPECT_EQ(bench.Sent(), Strings{});
  bench.Hear(KissBench::FromPeer(FrameType::kSabm, true, true));
  EXPECT_EQ(bench.Sent(), Strings{"UA R F"});
}

INSTANTIATE_TEST_SUITE_P(KissRadio, KissBadInput, ::testing::ValuesIn(BadInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KissRadio, FramesForOthersAndFramesStillOnTheirWayToADigipeaterAreLeftAlone) {
  KissBench bench;
  tnc::Frame other = KissBench::FromPeer(FrameType::kSabm, true, true);
  other.to = tnc::Callsign{"N0ME", 1};
  bench.Hear(other);
  tnc::Frame viaDigi = KissBench::FromPeer(FrameType::kSabm, true, true);
  viaDigi.via = {{{"N0DIG", 0}, false}};
  bench.Hear(viaDigi);
  EXPECT_EQ(bench.Sent(), Strings{});
  EXPECT_EQ(bench.radio->Counts().dropped, 0u);
}

TEST(KissRadio, UnconnectedTextGoesAsUiToTheUnprotoAddress) {
  KissBench bench;
  bench.driver.Type("UNPROTO CQ VIA N0DIG\rK\rhello all\r");
  ASSERT_EQ(bench.modem.frames.size(), 1u);
  const tnc::Frame& ui = bench.modem.frames[0];
  EXPECT_EQ(Describe(ui), "UI C hello all\r");
  EXPECT_EQ(ui.to.base, "CQ");
  ASSERT_EQ(ui.via.size(), 1u);
  EXPECT_EQ(ui.via[0].call.base, "N0DIG");
}

TEST(KissRadio, WithoutTheModemFramesAreDroppedTheLinkTimesOutAndCommandsStillWork) {
  KissBench bench;
  bench.driver.Type("RETRY 1\rFRACK 1\r");
  bench.Connect();
  bench.radio->ModemDown();
  bench.driver.Type("lost?\r");
  ASSERT_TRUE(
      bench.driver.RunUntil("*** retry count exceeded\r\n*** DISCONNECTED\r\n", 10 * kSecondUs));
  EXPECT_EQ(bench.Sent(), Strings{});
  EXPECT_EQ(bench.radio->Counts().lost, 3u);  // the I-frame, one poll, the DISC
  bench.driver.Type("\x03MYCALL\r");
  EXPECT_TRUE(bench.driver.RunUntil("MYCALL   N0ME\r\ncmd:"));

  bench.modem.raw.clear();
  bench.radio->ModemUp();
  EXPECT_EQ(ToHex(bench.modem.raw).substr(0, 11), "C0 01 1E C0");
  bench.driver.Type("C N0PEER\r");
  EXPECT_EQ(bench.Sent(), Strings{"SABM C P"});
}

}  // namespace
}  // namespace tnctest
