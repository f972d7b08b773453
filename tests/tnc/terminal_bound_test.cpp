// What the terminal cannot take in time: the monitor leaves frames out and says how many,
// once for each gap; it never fills the buffer so far that a link is held, and connected
// data is never left out.
#include <gtest/gtest.h>

#include <string>

#include "kiss_peer.h"

namespace tnctest {
namespace {

constexpr uint64_t kSecondUs = 1'000'000;
const Callsign kOther{"N0ABC", 0};
const Callsign kCq{"CQ", 0};

std::string Text(int number) {
  return "frame " + std::to_string(100 + number);
}
Frame Ui(int number) {
  return MakeFrame(kCq, kOther, FrameType::kUi, true, false, 0, 0, Text(number));
}
std::string Shown(int number) {
  return "N0ABC>CQ:" + Text(number) + "\r\n";
}

TEST(TerminalBound, TheMonitorLeavesOutWhatTheTerminalCannotTakeAndSaysHowManyOnce) {
  KissBench bench;
  bench.driver.tnc.Feed(tnc::kXoff, bench.driver.nowUs);  // the terminal stops the TNC
  for (int i = 0; i < 100; ++i) bench.Hear(Ui(i));
  bench.driver.tnc.Feed(tnc::kXon, bench.driver.nowUs);
  bench.driver.RunFor(kSecondUs);
  const std::string held = bench.driver.Take();
  std::string firstFrames;
  int shown = 0;
  while (firstFrames.size() < held.size()) firstFrames += Shown(shown++);
  EXPECT_EQ(held, firstFrames) << "the first frames, whole and in order";
  EXPECT_LE(held.size(), tnc::TncConfig{}.monitorRoomBytes + Shown(0).size());
  ASSERT_LT(shown, 100);

  bench.Hear(Ui(100));
  bench.Hear(Ui(101));
  bench.driver.RunFor(kSecondUs);
  EXPECT_EQ(bench.driver.Take(), "*** monitor: " + std::to_string(100 - shown) +
                                     " frames left out\r\n" + Shown(100) + Shown(101));
}

TEST(TerminalBound, TheMonitorNeverHoldsALinkAndConnectedDataIsNeverLeftOut) {
  KissBench bench;
  bench.driver.Type("MCON ON\r");
  bench.Connect();
  bench.driver.tnc.Feed(tnc::kXoff, bench.driver.nowUs);
  std::string data;
  for (int ns = 0; ns < 7; ++ns) {
    for (int i = 0; i < 30; ++i) bench.Hear(Ui(ns * 30 + i));
    const std::string text = "data " + std::to_string(ns) + std::string(100, '.') + "\r";
    bench.Hear(KissBench::FromPeer(FrameType::kI, true, false, ns, 0, text));
    data += text + "\n";
  }
  bench.driver.RunFor(kSecondUs);
  for (const std::string& sent : bench.Sent()) {
    EXPECT_EQ(sent.rfind("RNR", 0), std::string::npos) << "the monitor alone holds no link";
  }
  bench.driver.tnc.Feed(tnc::kXon, bench.driver.nowUs);
  bench.driver.RunFor(kSecondUs);
  bench.Hear(Ui(999));
  bench.driver.RunFor(kSecondUs);
  std::string output = bench.driver.Take();
  std::string received;
  for (size_t at = 0; (at = output.find("data ", at)) != std::string::npos;) {
    const size_t end = output.find('\n', at) + 1;
    received += output.substr(at, end - at);
    at = end;
  }
  EXPECT_EQ(received, data);
  EXPECT_NE(output.find(" frames left out\r\n" + Shown(999)), std::string::npos) << output;
}

}  // namespace
}  // namespace tnctest
