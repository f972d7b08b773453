// Converse and transparent mode, the ways back to command mode, and streams.
#include <gtest/gtest.h>

#include "tnc_driver.h"

namespace tnctest {
namespace {

using tnc::Mode;

TEST(TncConverse, EchoesTypedTextAndCtrlCReturnsToTheBarePrompt) {
  CalledTnc tnc;
  tnc.Type("CONV\r");
  EXPECT_EQ(tnc.Take(), "CONV\r\n");
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kConverse);
  tnc.Type("hello\r\x03");
  EXPECT_EQ(tnc.Take(), "hello\r\ncmd:");
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kCommand);
}

TEST(TncConverse, CtrlCInTheMiddleOfALineStartsThePromptOnANewLine) {
  CalledTnc tnc;
  tnc.Type("K\rabc\x03");
  EXPECT_EQ(tnc.Take(), "K\r\nabc\r\ncmd:");
}

TEST(TncConverse, CtrlVPassesTheCommandCharacterAsText) {
  CalledTnc tnc;
  tnc.Type("K\r\x16\x03");
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kConverse);
}

TEST(TncConverse, BreakReturnsToCommandMode) {
  CalledTnc tnc;
  tnc.Type("CONV\rhello");
  tnc.Take();
  tnc.tnc.SetBreak(true, tnc.nowUs);
  tnc.RunFor(300'000);
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kConverse);  // a break counts when it ends
  tnc.tnc.SetBreak(false, tnc.nowUs);
  tnc.RunFor(0);
  EXPECT_EQ(tnc.Take(), "\r\ncmd:");
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kCommand);
}

class TncTransparent : public ::testing::Test {
 protected:
  void SetUp() override {
    tnc.Type("TRANS\r");
    tnc.Take();
  }
  void CtrlCs(int count, uint64_t gapUs) {
    for (int i = 0; i < count; ++i) {
      tnc.Type("\x03");
      tnc.RunFor(gapUs);
    }
  }
  CalledTnc tnc;
};

TEST_F(TncTransparent, HasNoEcho) {
  tnc.Type("hello\r");
  EXPECT_EQ(tnc.Take(), "");
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kTransparent);
}

TEST_F(TncTransparent, ThreeCtrlCsBetweenQuietTimesEscape) {
  tnc.RunFor(1'100'000);
  CtrlCs(3, 200'000);
  tnc.RunFor(1'000'000);
  EXPECT_EQ(tnc.Take(), "cmd:");
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kCommand);
}

TEST_F(TncTransparent, CtrlCsRightAfterDataAreData) {
  tnc.Type("x");
  CtrlCs(3, 200'000);
  tnc.RunFor(2'000'000);
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kTransparent);
}

TEST_F(TncTransparent, DataAfterTheThreeCtrlCsCancelsTheEscape) {
  tnc.RunFor(1'100'000);
  CtrlCs(3, 200'000);
  tnc.Type("y");
  tnc.RunFor(2'000'000);
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kTransparent);
}

TEST_F(TncTransparent, BreakGetsOutAtOnce) {
  tnc.tnc.SetBreak(true, tnc.nowUs);
  tnc.RunFor(300'000);
  tnc.tnc.SetBreak(false, tnc.nowUs);
  tnc.RunFor(0);
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kCommand);
  EXPECT_NE(tnc.Take().find("cmd:"), std::string::npos);
}

TEST(TncStreams, EachStreamHasItsOwnLinkAndItsOutputIsTagged) {
  CalledTnc tnc;
  tnc.Type("C N0ECHO\r");
  ASSERT_TRUE(tnc.RunUntil("comes back.\r\n"));
  tnc.Type("|B");  // converse mode: the switch takes effect at once
  tnc.Type(
      "\x03"
      "C N0BOX\r");
  ASSERT_TRUE(tnc.RunUntil("de N0BOX>\r\n"));
  std::string shown = tnc.Take();
  EXPECT_NE(shown.find("|B|Bcmd:C N0BOX\r\ncmd:*** CONNECTED to N0BOX\r\n"), std::string::npos)
      << shown;
  EXPECT_EQ(tnc.tnc.StreamState(0), tnc::LinkState::kConnected);
  EXPECT_EQ(tnc.tnc.StreamState(1), tnc::LinkState::kConnected);

  tnc.Type("|Aping\r");  // to the echo station on stream A
  ASSERT_TRUE(tnc.RunUntil("|Aping\r\n"));
}

TEST(TncStreams, TheSameStationCannotBeConnectedTwice) {
  CalledTnc tnc;
  tnc.Type("C N0ECHO\r");
  ASSERT_TRUE(tnc.RunUntil("*** CONNECTED"));
  tnc.Type("\x03|BC N0ECHO\r");  // on another stream
  EXPECT_TRUE(tnc.RunUntil("?already connected (or attempting connection) to that station\r\n"));
  tnc.Type("|AC N0ECHO\r");  // on its own
  EXPECT_TRUE(tnc.RunUntil("?already connected (or attempting connection) to that station\r\n"));
}

}  // namespace
}  // namespace tnctest
