// The stations of the simulated world, the monitored traffic, and the simulator's
// determinism.
#include <gtest/gtest.h>

#include "tnc_driver.h"

namespace tnctest {
namespace {

using tnc::LinkState;

class Mailbox : public ::testing::Test {
 protected:
  void SetUp() override { Connect(); }
  void Connect() {
    tnc.Type("C N0BOX\r");
    ASSERT_TRUE(tnc.RunUntil("N0ME de N0BOX>\r\n"));
    tnc.Take();
  }
  // Sends a line and returns what came back up to and including the next prompt.
  std::string Ask(const std::string& line) {
    tnc.Type(line);
    EXPECT_TRUE(tnc.RunUntil("N0ME de N0BOX>\r\n"));
    return tnc.Take();
  }
  // Starts a message (S) to the station and gives its subject; the text comes next.
  void StartMessage(const std::string& to, const std::string& subject) {
    tnc.Type("S " + to + "\r");
    ASSERT_TRUE(tnc.RunUntil("Subject:\r\n"));
    tnc.Type(subject + "\r");
    ASSERT_TRUE(tnc.RunUntil("end it with /EX or Ctrl-Z:\r\n"));
  }
  CalledTnc tnc;
};

TEST_F(Mailbox, ListsItsMessagesNewestFirst) {
  EXPECT_EQ(Ask("L\r"),
            "L\r\n"
            "Msg# To     From   Date    Subject\r\n"
            "   3 ALL    N0ABC  20-Jan  Club meeting on Friday\r\n"
            "   2 N0ME   N0XYZ  12-Jan  Welcome to packet radio\r\n"
            "   1 ALL    N0BOX  05-Jan  Rules of this mailbox\r\n"
            "N0ME de N0BOX>\r\n");
}

TEST_F(Mailbox, ReadsAMessage) {
  std::string shown = Ask(" r 2\r");  // a macro's SEND: line starts with a blank
  EXPECT_NE(shown.find("Message 2  From: N0XYZ  To: N0ME  Date: 12-Jan\r\n"
                       "Subject: Welcome to packet radio\r\n\r\n"
                       "Hello and welcome on the air!\r\n"),
            std::string::npos)
      << shown;
  EXPECT_NE(Ask("R 9\r").find("Message 9 not found.\r\n"), std::string::npos);
}

TEST_F(Mailbox, WritesAMessageEndedByEx) {
  ASSERT_NO_FATAL_FAILURE(StartMessage("N0XYZ", "Test subject"));
  EXPECT_NE(Ask("first line\r\rthird line\r/ex\r").find("Message 4 stored."), std::string::npos);
  EXPECT_NE(Ask("L\r").find("   4 N0XYZ  N0ME   today   Test subject\r\n"), std::string::npos);
  EXPECT_NE(Ask("R 4\r").find("Subject: Test subject\r\n\r\nfirst line\r\n\r\nthird line\r\n"
                              "N0ME de N0BOX>"),
            std::string::npos);
}

TEST_F(Mailbox, CtrlZEndsAMessageAndKeepsTheTextBeforeIt) {
  ASSERT_NO_FATAL_FAILURE(StartMessage("ALL", "Short"));
  EXPECT_NE(Ask("only line\rlast words\x1A\r").find("Message 4 stored."), std::string::npos);
  EXPECT_NE(Ask("R 4\r").find("\r\n\r\nonly line\r\nlast words\r\nN0ME de N0BOX>"),
            std::string::npos);
}

TEST_F(Mailbox, KeepsItsMessagesForTheNextVisit) {
  ASSERT_NO_FATAL_FAILURE(StartMessage("ALL", "Kept"));
  Ask("text\r/EX\r");
  tnc.Type("B\r");
  ASSERT_TRUE(tnc.RunUntil("*** DISCONNECTED\r\n"));
  tnc.Type("\x03");
  Connect();
  EXPECT_NE(Ask("L\r").find("   4 ALL    N0ME   today   Kept\r\n"), std::string::npos);
}

TEST_F(Mailbox, HelpsAndRejectsWhatItDoesNotKnow) {
  EXPECT_NE(Ask("H\r").find("  R n        read message n\r\n"), std::string::npos);
  EXPECT_NE(Ask("XYZ\r").find("Unknown command. H gives help.\r\n"), std::string::npos);
}

TEST_F(Mailbox, ByeEndsTheConnection) {
  tnc.Type("B\r");
  ASSERT_TRUE(tnc.RunUntil("*** DISCONNECTED\r\n"));
  EXPECT_EQ(tnc.Take(), "B\r\n73 de N0BOX, thank you for the visit.\r\n*** DISCONNECTED\r\n");
  EXPECT_EQ(tnc.tnc.StreamState(0), LinkState::kDisconnected);
}

// What a terminal sends back for a file request: the file, then the greeting line and the
// end text that close every transfer.
const char* const kHelpTransfer = "My help text.\r\r73 from: N0CALL  10:00:00***01-01-2026\r\r";
const char* const kInfoTransfer =
    "My info text.\r\r73 from: N0CALL  10:01:00***01-01-2026\rENDE Remote-File Transfer\r";

TEST(RemoteTester, SendsEachRemoteRequestAfterTheAnswerToThePreviousOne) {
  CalledTnc tnc;
  tnc.Type("C N0REM\r");
  ASSERT_TRUE(tnc.RunUntil("\r\n/$H\r\n"));
  tnc.Take();
  tnc.Type(kHelpTransfer);
  ASSERT_TRUE(tnc.RunUntil("\r\n/$R\r\n/$I\r\n"));
  EXPECT_EQ(tnc.output.find("/$D"), std::string::npos);
  tnc.Type(kInfoTransfer);
  ASSERT_TRUE(tnc.RunUntil("\r\n/$D\r\n"));
  tnc.Type("\x03\rD\rD\r");
  tnc.RunFor(10'000'000);
  EXPECT_EQ(tnc.tnc.StreamState(0), LinkState::kDisconnected);
  EXPECT_EQ(tnc.output.find("did not end the connection"), std::string::npos);
}

TEST(RemoteTester, GoesOnWhenNothingComesAndLeavesWhenNotDisconnected) {
  CalledTnc tnc;
  tnc.Type("C N0REM\r");
  ASSERT_TRUE(tnc.RunUntil("\r\n/$D\r\n"));
  ASSERT_TRUE(tnc.RunUntil("*** DISCONNECTED\r\n"));
  std::string shown = tnc.Take();
  EXPECT_NE(shown.find("Nothing came.\r\nThank you. Now I switch remote mode on"),
            std::string::npos);
  EXPECT_NE(shown.find("did not end the connection (is remote mode off?). 73!\r\n"
                       "*** DISCONNECTED\r\n"),
            std::string::npos);
}

class Monitor : public ::testing::Test {
 protected:
  // Everything monitored in the first three minutes.
  std::string ThreeMinutes(const char* typed) {
    tnc.Type(typed);
    tnc.Take();
    tnc.RunFor(3 * TncDriver::kMinuteUs);
    return tnc.Take();
  }
  CalledTnc tnc{{}, sim::SimulatedWorld()};
};

TEST_F(Monitor, ShowsOtherStationsFramesWithTheirPath) {
  tnc.RunFor(21'000'000);
  EXPECT_EQ(tnc.Take(), "N0WX>WX,N0DIG*:Clubhouse weather: 17 C, wind SW 3 m/s, 1014 hPa\r\n\r\n");
}

TEST_F(Monitor, WaitsUntilTheLineBeingTypedIsEnded) {
  tnc.RunFor(19'000'000);
  tnc.Type("MY");
  tnc.RunFor(5'000'000);
  EXPECT_EQ(tnc.Take(), "MY");
  tnc.Type("\r");
  EXPECT_EQ(tnc.Take(),
            "\r\nMYCALL   N0ME\r\ncmd:N0WX>WX,N0DIG*:Clubhouse weather: 17 C, wind SW 3 "
            "m/s, 1014 hPa\r\n\r\n");
}

TEST_F(Monitor, ShowsNothingWhenOff) {
  EXPECT_EQ(ThreeMinutes("MONITOR OFF\r"), "");
}

TEST_F(Monitor, LeavesOutDigipeatersWithMrptOff) {
  EXPECT_NE(ThreeMinutes("MRPT OFF\r").find("N0WX>WX:Clubhouse"), std::string::npos);
}

TEST_F(Monitor, ShowsOthersConnectionsOnlyWithMall) {
  const char* const kConnected = "N0XYZ-2>N0BOX:R 1\r\n";
  EXPECT_NE(ThreeMinutes("\r").find(kConnected), std::string::npos);
  tnc.Type("RESTART\r");
  EXPECT_EQ(ThreeMinutes("MALL OFF\r").find(kConnected), std::string::npos);
}

TEST_F(Monitor, StaysQuietWhileConnectedUnlessMconIsOn) {
  EXPECT_EQ(ThreeMinutes("C N0ECHO\r").find("N0WX>"), std::string::npos);
  tnc.Type("\x03MCON ON\r");
  EXPECT_NE(ThreeMinutes("").find("N0WX>"), std::string::npos);
}

TEST(TncDeterminism, TheSameInputAtTheSameTimesGivesTheSameOutput) {
  auto run = [] {
    CalledTnc tnc({}, sim::SimulatedWorld());
    tnc.Type("C N0BOX\r");
    tnc.RunUntil("de N0BOX>");
    tnc.Type("L\r");
    tnc.RunFor(2 * TncDriver::kMinuteUs);
    return std::make_pair(tnc.output, tnc.outputTimesUs);
  };
  EXPECT_EQ(run(), run());
}

}  // namespace
}  // namespace tnctest
