// Flow control both ways on the terminal port, and the pace of the TNC's output.
#include <gtest/gtest.h>

#include <algorithm>

#include "tnc_driver.h"

namespace tnctest {
namespace {

constexpr tnc::LineFormat k9600Paced{1042, 8};

TEST(TncOutput, GoesAtTheProgrammedSpeed) {
  TncDriver tnc;
  tnc.tnc.SetLineFormat(tnc::LineFormat{8334, 7});  // 1200 bit/s, 7E1: 10 bits a character
  tnc.Type("RESTART\r");
  tnc.RunFor(2'000'000);
  ASSERT_GT(tnc.outputTimesUs.size(), 100u);
  for (size_t i = 1; i < tnc.outputTimesUs.size(); ++i) {
    ASSERT_GE(tnc.outputTimesUs[i] - tnc.outputTimesUs[i - 1], 8334u) << "byte " << i;
  }
}

TEST(TncOutput, HasOnlyTheLinesDataBits) {
  TncDriver tnc;
  tnc.tnc.SetLineFormat(tnc::LineFormat{0, 7});
  tnc.Type("K\r\x16\xE9\r");  // a passed 8-bit character in converse mode
  EXPECT_TRUE(std::none_of(tnc.output.begin(), tnc.output.end(),
                           [](char c) { return static_cast<uint8_t>(c) > 0x7F; }));
}

// The answer to DISPLAY: several hundred bytes of output.
std::string LongAnswer(TncDriver& tnc) {
  tnc.Type("DISPLAY\r");
  tnc.RunFor(2'000'000);
  return tnc.Take();
}

TEST(TncOutput, TheTerminalsXoffStopsItWithinACharacterAndXonResumesIt) {
  TncDriver reference;
  reference.tnc.SetLineFormat(k9600Paced);
  const std::string whole = LongAnswer(reference);

  TncDriver tnc;
  tnc.tnc.SetLineFormat(k9600Paced);
  tnc.Type("DISPLAY\r");
  tnc.RunFor(50'000);
  tnc.tnc.Feed(ascii::kXoff, tnc.nowUs);
  size_t atStop = tnc.output.size();
  tnc.RunFor(2'000'000);
  EXPECT_LE(tnc.output.size(), atStop + 1);
  EXPECT_LT(tnc.output.size(), whole.size());
  tnc.tnc.Feed(ascii::kXon, tnc.nowUs);
  tnc.RunFor(2'000'000);
  EXPECT_EQ(tnc.output, whole);
}

TEST(TncOutput, WithXflowOffXoffIsNoFlowControl) {
  TncDriver tnc;
  tnc.Type("XFLOW OFF\r\x13MY\r");
  EXPECT_NE(tnc.Take().find("MYCALL   NOCALL\r\ncmd:"), std::string::npos);
}

TEST(TncOutput, RtsOffHoldsItUntilRtsIsOn) {
  TncDriver tnc;
  tnc.tnc.SetRts(false);
  tnc.Type("MY\r");
  tnc.RunFor(1'000'000);
  EXPECT_EQ(tnc.Take(), "");
  tnc.tnc.SetRts(true);
  tnc.RunFor(0);
  EXPECT_EQ(tnc.Take(), "MY\r\nMYCALL   NOCALL\r\ncmd:");
}

// A message of many lines written into the mailbox with a small TNC buffer, so that the
// terminal types much faster than the radio can carry it away.
class TncInputFlow : public ::testing::TestWithParam<bool> {
 protected:
  static tnc::TncConfig SmallBuffer() {
    tnc::TncConfig config;
    config.bufferBytes = 256;
    return config;
  }
  void OpenMessage() {
    tnc.Type(GetParam() ? "XFLOW ON\r" : "XFLOW OFF\r");
    tnc.Type("C N0BOX\r");
    ASSERT_TRUE(tnc.RunUntil("de N0BOX>\r\n"));
    tnc.Type("S ALL\r");
    ASSERT_TRUE(tnc.RunUntil("Subject:\r\n"));
    tnc.Type("Flow test\r");
    ASSERT_TRUE(tnc.RunUntil("end it with /EX or Ctrl-Z:\r\n"));
  }
  static std::string Text() {
    std::string text;
    for (int i = 10; i < 40; ++i) {
      text += "Line " + std::to_string(i) + ": the quick brown fox jumps over the lazy dog\r";
    }
    return text;
  }
  // The text of message 4 as the mailbox shows it, CR LF as CR.
  std::string ReadBack() {
    tnc.Take();
    tnc.Type("R 4\r");
    EXPECT_TRUE(tnc.RunUntil("de N0BOX>\r\n"));
    std::string shown = tnc.Take();
    size_t start = shown.find("Subject: Flow test\r\n\r\n");
    size_t end = shown.rfind("N0ME de N0BOX>");
    if (start == std::string::npos || end == std::string::npos) return {};
    std::string text = shown.substr(start + 22, end - start - 22);
    std::erase(text, '\n');
    return text;
  }

  CalledTnc tnc{SmallBuffer()};
};

TEST_P(TncInputFlow, StopsAnObedientTerminalInTimeAndLosesNothing) {
  OpenMessage();
  tnc.TypeObeyingFlow(Text() + "/EX\r");
  ASSERT_TRUE(tnc.RunUntil("Message 4 stored. Thank you.\r\nN0ME de N0BOX>\r\n"));
  EXPECT_EQ(ReadBack(), Text());
  const bool software = GetParam();
  EXPECT_EQ(tnc.SawXoff(), software);
  EXPECT_EQ(tnc.SawXon(), software);
  EXPECT_EQ(tnc.SawCtsOff(), !software);
}

TEST_P(TncInputFlow, ATerminalThatGoesOnLosesWhatOverfillsTheBuffer) {
  OpenMessage();
  tnc.Type(Text());
  tnc.RunFor(30'000'000);
  tnc.TypeObeyingFlow("/EX\r");
  ASSERT_TRUE(tnc.RunUntil("Message 4 stored. Thank you.\r\nN0ME de N0BOX>\r\n"));
  EXPECT_LT(ReadBack().size(), Text().size());
}

INSTANTIATE_TEST_SUITE_P(Tnc, TncInputFlow, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Xflow" : "Cts"; });


// In transparent mode the flow of the terminal's line is RTS and CTS even with XFLOW ON
// (XON and XOFF are data there): a full buffer drops CTS and sends no XOFF, and RTS off holds
// what the TNC has for the terminal.
TEST(TncTransparentFlow, IsHardwareOnlyWithXflowOn) {
  tnc::TncConfig config;
  config.bufferBytes = 256;
  CalledTnc tnc{config};
  tnc.Type("XFLOW ON\rC N0BOX\r");
  ASSERT_TRUE(tnc.RunUntil("de N0BOX>\r\n"));
  tnc.Type("\x03TRANS\r");
  std::string data;
  for (int i = 0; i < 40; ++i) data += "L sixteen bytes\r";
  tnc.TypeObeyingFlow(data);
  EXPECT_TRUE(tnc.SawCtsOff());
  EXPECT_FALSE(tnc.SawXoff());
  tnc.Take();
  tnc.tnc.SetRts(false);
  tnc.RunFor(60'000'000);
  EXPECT_EQ(tnc.Take(), "");
  tnc.tnc.SetRts(true);
  tnc.RunFor(0);
  EXPECT_NE(tnc.Take(), "");  // the mailbox's answers, held till now
}

}  // namespace
}  // namespace tnctest
