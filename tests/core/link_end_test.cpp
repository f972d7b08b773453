// The end of a link in the TNC's text: the texts of a TNC-2, the stream they belong to, the echo of
// lines sent, and texts split across reads.
#include "core/link_end.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The offset of the received byte that reported the end, or -1.
int FirstEnd(const std::string& received) {
  for (size_t i = 0; i < received.size(); ++i) {
    if (core::NoteReceivedFromTnc(static_cast<uint8_t>(received[i]))) return static_cast<int>(i);
  }
  return -1;
}

void Send(const std::string& sent) {
  for (char c : sent) core::NoteSentToTnc(static_cast<uint8_t>(c));
}

class LinkEndTest : public testing::Test {
 protected:
  void SetUp() override {
    core::ResetLinkEndWatch();
    core::StartLinkEndWatch();
  }
};

TEST_F(LinkEndTest, FindsTheTextsOfATnc2OnTheStreamSentOn) {
  const struct {
    const char* sent;
    const char* received;
    int endAt;  // offset of the byte that completes the text, -1 for none
  } cases[] = {
      {"", "*** DISCONNECTED\r\n", 15},
      {"", "line 7\r\n*** DISCONNECTED\r\n", 23},
      {"", "*** retry count exceeded\r\n*** DISCONNECTED\r\n", 23},
      {"", "*** RETRY COUNT EXCEEDED\r\n", 23},
      {"", "*** DL1ABC-7 busy\r\n", 17},
      {"", "*** DISCONNECTED [01/03/27  15:00:00]\r\n", 15},
      {"", "\r\ncmd:", 5},
      {"", "\rCMD:", 4},
      {"", "*** CONNECTED to DL1ABC\r\n", -1},
      {"", "*** connect request:DL1ABC\r\n", -1},
      {"", "*** DL1ABC is busy\r\n", -1},
      {"", "line 23 of th*** DISCONNECTED\r\n", 28},  // a TNC without FLOW, mid-echo
      {"", "line 23 of th*** N0BBB busy\r\n", 27},
      {"", "see cmd: in the manual\r\n", -1},
      {"", "|B*** DISCONNECTED\r\n", 17},  // the stream sent on is not known
      {"|A", "|A*** DISCONNECTED\r\n", 17},
      {"|A", "|B*** DISCONNECTED\r\n", -1},
      {"|A", "|Bbye\r\n|A*** DISCONNECTED\r\n", 24},
      {"|B", "|B\r\n|Bcmd:", 9},
      {"|A", "|B*** DL1ABC busy\r\n*** DISCONNECTED\r\n|Acmd:", 42},
      {"|A", "|x*** DISCONNECTED\r\n", -1},  // no tag: the line begins with the switch character
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("sent ") + c.sent + ", received " + c.received);
    core::ResetLinkEndWatch();
    Send(c.sent);
    EXPECT_EQ(FirstEnd(c.received), c.endAt);
  }
}

TEST_F(LinkEndTest, TheEchoOfALineSentIsNoEndButTheTextAfterItIs) {
  const struct {
    std::string sent;
    std::string received;
    int endAt;
  } cases[] = {
      {"cmd:c DB0ABC\r", "cmd:c DB0ABC\r\n", -1},
      {"cmd:c DB0ABC\r", "cmd:c DB0ABC\r\ncmd:", 17},
      {"*** DISCONNECTED\r*** DISCONNECTED\r",
       "*** DISCONNECTED\r\n*** DISCONNECTED\r\n*** DISCONNECTED\r\n", 51},
      {"*** W1AW busy\r", "*** W1AW busy\r\n*** W1AW busy\r\n", 28},
      {"line\r", "line\r\n*** DISCONNECTED", 21},
      {"he wrote *** DISCONNECTED\r", "he wrote *** DISCONNECTED\r\n", -1},
      {std::string(60, 'x') + "*** DISCONNECTED\r", std::string(60, 'x') + "*** DISCONNECTED\r\n",
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("sent " + c.sent + ", received " + c.received);
    core::ResetLinkEndWatch();
    Send(c.sent);
    EXPECT_EQ(FirstEnd(c.received), c.endAt);
  }
}

TEST_F(LinkEndTest, ATextSplitAcrossReadsIsFoundWhateverIsSentBetween) {
  const std::string text = "\r\n|A*** retry count exceeded\r\n";
  for (size_t cut = 1; cut < text.size(); ++cut) {
    SCOPED_TRACE(cut);
    core::ResetLinkEndWatch();
    Send("|A");
    const int first = FirstEnd(text.substr(0, cut));
    Send("more of the file");  // sent between the two reads, no line end
    const int second = FirstEnd(text.substr(cut));
    const int endAt = first >= 0 ? first : static_cast<int>(cut) + second;
    EXPECT_EQ(endAt, 27);
  }
}

TEST_F(LinkEndTest, ATransferStartForgetsTheEchoesOfEarlierLines) {
  Send("cmd:\r");  // its echo never came (ECHO OFF)
  core::StartLinkEndWatch();
  EXPECT_EQ(FirstEnd("\r\ncmd:"), 5);
}

}  // namespace
