// The scanner of remote requests: the window of accepted characters and what it reports.
#include "core/remote_scanner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using core::RemoteRequest;

class RemoteScannerTest : public testing::Test {
 protected:
  void SetUp() override { core::ResetRemoteScanner(); }
  // The request reported for the last byte of the text.
  RemoteRequest Scan(const std::string& text) {
    RemoteRequest last = RemoteRequest::kNone;
    for (char c : text) last = core::ScanRemoteByte(static_cast<uint8_t>(c));
    return last;
  }
  std::string Window() const { return std::string(core::RemoteWindow, core::RemoteWindow + 3); }
};

TEST_F(RemoteScannerTest, ReportsTheRequestTheWindowHoldsInEitherCase) {
  const struct {
    const char* received;
    RemoteRequest request;
  } cases[] = {
      {"/$H", RemoteRequest::kHelpFile},  {"x/$r", RemoteRequest::kRemoteOn},
      {"/$I", RemoteRequest::kInfoFile},  {"/$d", RemoteRequest::kDisconnect},
      {"/$HI", RemoteRequest::kHelpFile}, {"/$", RemoteRequest::kNone},
      {"/$H\r", RemoteRequest::kNone},    {"$/H", RemoteRequest::kNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.received);
    core::ResetRemoteScanner();
    EXPECT_EQ(Scan(c.received), c.request);
  }
}

TEST_F(RemoteScannerTest, TheWindowKeepsTheFirstThreeAcceptedCharactersUntilAnotherComes) {
  Scan("//////");
  EXPECT_EQ(Window(), "///");
  EXPECT_EQ(core::RemotePos, 4);

  Scan("x");
  EXPECT_EQ(Window(), "   ");
  EXPECT_EQ(core::RemotePos, 1);
}

TEST_F(RemoteScannerTest, ADroppedByteEndsAStandingRequestOnlyWhenItIsNoRequestCharacter) {
  Scan("/$H");
  core::NoteDroppedByte('h');
  EXPECT_EQ(Window(), "/$H");
  core::NoteDroppedByte('\r');
  EXPECT_EQ(Window(), "   ");
}

}  // namespace
