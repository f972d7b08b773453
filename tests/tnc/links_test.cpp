// Connecting and disconnecting: the link messages, the modes they lead to, and the
// disconnect sequence of a terminal program.
#include <gtest/gtest.h>

#include "tnc_driver.h"

namespace tnctest {
namespace {

using tnc::LinkState;
using tnc::Mode;

TEST(TncLinks, ConnectShowsTheLinkAndGoesToConverseMode) {
  CalledTnc tnc;
  tnc.Type("C N0ECHO\r");
  EXPECT_EQ(tnc.Take(), "C N0ECHO\r\ncmd:");  // the prompt at once, the link when it comes
  ASSERT_TRUE(tnc.RunUntil("*** CONNECTED to N0ECHO\r\n"));
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kConverse);
  ASSERT_TRUE(tnc.RunUntil("comes back.\r\n"));
  tnc.Take();
  tnc.Type("hi there\r");
  ASSERT_TRUE(tnc.RunUntil("hi there\r\nhi there\r\n"));  // the echo, then the station
}

TEST(TncLinks, DigipeatersAreShownInTheConnectMessage) {
  CalledTnc tnc;
  tnc.Type("c n0echo v n0dig n0rly\r");
  EXPECT_TRUE(tnc.RunUntil("*** CONNECTED to N0ECHO VIA N0DIG,N0RLY\r\n"));
}

TEST(TncLinks, ConnectQueryShowsTheLinkState) {
  CalledTnc tnc;
  tnc.Type("C N0ECHO VIA N0DIG\r");
  tnc.Type("C\r");
  EXPECT_TRUE(tnc.RunUntil("C\r\nLink state is: CONNECT in progress\r\ncmd:"));
  ASSERT_TRUE(tnc.RunUntil("comes back.\r\n"));
  tnc.Type(
      "\x03"
      "C\r");
  EXPECT_TRUE(tnc.RunUntil("cmd:C\r\nLink state is: CONNECTED to N0ECHO VIA N0DIG\r\ncmd:"));
}

struct FailedConnect {
  const char* name;
  const char* typed;
  const char* messages;
};
// Test listings show the case by its name.
void PrintTo(const FailedConnect& c, std::ostream* os) {
  *os << c.name;
}

class TncFailedConnects : public ::testing::TestWithParam<FailedConnect> {};

// The prompt comes at once after the command; the end of the attempt when it happens.
TEST_P(TncFailedConnects, EndWithTheReasonAndDisconnectedAfterThePrompt) {
  CalledTnc tnc;
  tnc.Type("RETRY 2\rFRACK 1\r");
  tnc.Take();
  tnc.Type(GetParam().typed);
  ASSERT_TRUE(tnc.RunUntil("*** DISCONNECTED\r\n"));
  tnc.RunFor(TncDriver::kMinuteUs);
  EXPECT_EQ(tnc.Take(), std::string(GetParam().typed) + "\ncmd:" + GetParam().messages);
  EXPECT_EQ(tnc.tnc.StreamState(0), LinkState::kDisconnected);
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kCommand);
}

const FailedConnect kFailedConnects[] = {
    {"Busy", "C N0BUSY\r", "*** N0BUSY busy\r\n*** DISCONNECTED\r\n"},
    {"NoAnswer", "C N0NONE\r", "*** retry count exceeded\r\n*** DISCONNECTED\r\n"},
    {"UnknownDigipeater", "C N0BOX VIA N0NONE\r",
     "*** retry count exceeded\r\n*** DISCONNECTED\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Tnc, TncFailedConnects, ::testing::ValuesIn(kFailedConnects),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TncLinks, RetriesEveryFrackBeforeGivingUp) {
  CalledTnc tnc;
  tnc.Type("RETRY 3\rFRACK 5\rC N0NONE\r");
  tnc.RunFor(15'000'000);  // three FRACK periods: still trying
  EXPECT_EQ(tnc.tnc.StreamState(0), LinkState::kConnecting);
  EXPECT_TRUE(tnc.RunUntil("*** retry count exceeded", 10'000'000));
}

class TncConnected : public ::testing::Test {
 protected:
  void SetUp() override {
    tnc.Type("C N0ECHO\r");
    ASSERT_TRUE(tnc.RunUntil("comes back.\r\n"));
    tnc.Take();
  }
  CalledTnc tnc;
};

TEST_F(TncConnected, DisconnectPromptsAtOnceAndReportsTheEndAfterThePrompt) {
  tnc.Type(
      "\x03"
      "D\r");
  EXPECT_EQ(tnc.Take(), "cmd:D\r\ncmd:");
  ASSERT_TRUE(tnc.RunUntil("*** DISCONNECTED\r\n"));
  tnc.RunFor(TncDriver::kMinuteUs);
  EXPECT_EQ(tnc.Take(), "*** DISCONNECTED\r\n");  // an event: no new prompt after it
  EXPECT_EQ(tnc.tnc.StreamState(0), LinkState::kDisconnected);
}

TEST_F(TncConnected, ASecondDisconnectGivesUpAtOnce) {
  tnc.Type(
      "\x03"
      "D\rD\r");
  EXPECT_EQ(tnc.Take(), "cmd:D\r\ncmd:D\r\n*** DISCONNECTED\r\ncmd:");
  EXPECT_EQ(tnc.tnc.StreamState(0), LinkState::kDisconnected);
}

TEST_F(TncConnected, TheTerminalsRemoteDisconnectSequenceEndsTheLink) {
  tnc.Type("\x03\rD\rD\r");  // what a terminal program sends on a remote disconnect request
  tnc.RunFor(TncDriver::kMinuteUs);
  EXPECT_EQ(tnc.tnc.StreamState(0), LinkState::kDisconnected);
  EXPECT_NE(tnc.Take().find("*** DISCONNECTED\r\n"), std::string::npos);
}

TEST_F(TncConnected, MycallCannotChangeWhileConnected) {
  tnc.Type("\x03MYCALL N0NEW\r");
  EXPECT_EQ(tnc.Take(), "cmd:MYCALL N0NEW\r\n?not while connected\r\ncmd:");
}

TEST_F(TncConnected, ConnectOnAConnectedStreamShowsTheLink) {
  tnc.Type(
      "\x03"
      "C N0BOX\r");
  EXPECT_EQ(tnc.Take(), "cmd:C N0BOX\r\nLink state is: CONNECTED to N0ECHO\r\ncmd:");
}

TEST(TncLinks, WithNewmodeOffTheTncStaysInConverseModeAfterTheLinkEnds) {
  CalledTnc tnc;
  tnc.Type("C N0BOX\r");
  ASSERT_TRUE(tnc.RunUntil("de N0BOX>\r\n"));
  tnc.Type("B\r");
  ASSERT_TRUE(tnc.RunUntil("*** DISCONNECTED\r\n"));
  tnc.RunFor(1'000'000);
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kConverse);
  EXPECT_EQ(tnc.output.substr(tnc.output.size() - 18), "*** DISCONNECTED\r\n");
}

TEST(TncLinks, WithNewmodeOnTheTncFollowsTheLink) {
  CalledTnc tnc;
  tnc.Type("NEWMODE ON\rC N0BOX\r");
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kConverse);  // at once, before the link is up
  ASSERT_TRUE(tnc.RunUntil("de N0BOX>\r\n"));
  tnc.Type("B\r");
  ASSERT_TRUE(tnc.RunUntil("*** DISCONNECTED\r\ncmd:"));
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kCommand);
}

TEST(TncLinks, ConmodeTransEntersTransparentModeWithoutLinkMessages) {
  CalledTnc tnc;
  tnc.Type("CONMODE TRANS\rC N0ECHO\r");
  ASSERT_TRUE(tnc.RunUntil("*** CONNECTED to N0ECHO\r\n"));
  EXPECT_EQ(tnc.tnc.CurrentMode(), Mode::kTransparent);
  ASSERT_TRUE(tnc.RunUntil("comes back.\r"));
  tnc.Take();
  tnc.Type("raw\r");
  ASSERT_TRUE(tnc.RunUntil("raw\r"));
  EXPECT_EQ(tnc.Take(), "raw\r");  // no echo, no LF added
}

}  // namespace
}  // namespace tnctest
