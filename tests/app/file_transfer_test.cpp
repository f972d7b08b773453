// A file going out with the whole program running: the TNC's text goes on to the screen,
// the log and the remote scanner meanwhile (the file's own echo asks for nothing), Esc
// stops ALT-S with the link kept, ALT-X ends the program from it in order, and a macro's
// TRANSMIT: whose link ends goes on with the next line.
#include <gtest/gtest.h>

#include <string>

#include "app/program_fixture.h"
#include "core/settings.h"

namespace app {
namespace {

constexpr uint8_t kF1 = 59;
constexpr char kCancelLine = '\x18';

// Lines "line 1" to "line count", CR LF each.
std::string NumberedLines(int count) {
  std::string lines;
  for (int i = 1; i <= count; ++i) lines += "line " + std::to_string(i) + "\r\n";
  return lines;
}

class FileTransferTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteFile("T.TXT", NumberedLines(300));
    WriteFile("KORVIAN.HLP", "HELP-TEXT\r\n");
  }
  // Past the banner, ALT-S with T.TXT, and its first lines gone out.
  void SendingTheFile() {
    Steps()
        .Extended(kF1)
        .WaitSent(kStartBytes + kXoff + kXon)
        .Alt('s')
        .WaitScreen("[ SENDE ASCII-Text: ")
        .Keys("T.TXT\r")
        .WaitSent("line 3\r");
  }
  // What the TNC got after the ALT-S frame's XOFF and the transfer's XON.
  std::string SentInTransfer() {
    const std::string& sent = Tnc().Sent();
    const std::string opening = kStartBytes + kXoff + kXon + kXoff + kXon;
    return sent.substr(0, opening.size()) == opening ? sent.substr(opening.size()) : "(opening)";
  }
};

TEST_F(FileTransferTest, TextReceivedDuringTheTransferIsShownLoggedAndScannedInOrder) {
  Steps()
      .Extended(kF1)
      .WaitSent(kStartBytes + kXoff + kXon)
      .Alt('l')
      .WaitScreen("Letzte Logdatei")
      .Keys("\r")
      .WaitUntil([] { return core::LogOn; }, "log on")
      .Alt('s')
      .WaitScreen("[ SENDE ASCII-Text: ")
      .Keys("T.TXT\r")
      .WaitSent("line 3\r")
      .TncSends("first from B\r\n/$R\r\nsecond from B\r\n")
      .WaitScreen("second from B")
      .WaitUntil([] { return core::RemoteOn; }, "remote mode on by the request")
      .WaitScreen(
          ">> Datei\x81"
          "bertragung beendet !")
      .Alt('l')
      .WaitUntil([] { return !core::LogOn; }, "log off");
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_EQ(ReadFile("KORVIAN.LOG"), "first from B\r\n/$R\r\nsecond from B\r\n");
  // The transfer went on whole, and the end text of remote mode, now on, closed it.
  EXPECT_NE(Tnc().Sent().find("line 300\r\r73 from:"), std::string::npos);
  EXPECT_NE(Tnc().Sent().find("ENDE Remote-File Transfer\r"), std::string::npos);
}

TEST_F(FileTransferTest, TheEchoOfTheFileAsksForNothingAndARequestWaitsForNoTransfer) {
  WriteFile("T.TXT", "ask /$H\r\n/$H\r\nend\r\n");
  Steps()
      .Extended(kF1)
      .WaitSent(kStartBytes + kXoff + kXon)
      .Alt('s')
      .WaitScreen("[ SENDE ASCII-Text: ")
      .Keys("T.TXT\r")
      .WaitSent("ask /$H\r")
      .TncSends("ask /$H\r\n")  // the TNC's echo
      .WaitSent("/$H\r")
      .TncSends("/$H\r\n")
      .WaitSent("end\r")
      .TncSends("end\r\n")
      .WaitScreen(
          ">> Datei\x81"
          "bertragung beendet !")
      .WaitMs(500);
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_EQ(Tnc().Sent().find("HELP-TEXT"), std::string::npos);
}

TEST_F(FileTransferTest, AStationsRequestForAFileDuringATransferIsNotAnswered) {
  SendingTheFile();
  Steps()
      .TncSends("\r\n/$H\r\n")
      .WaitScreen(
          ">> Datei\x81"
          "bertragung beendet !")
      .WaitMs(500);
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_EQ(Tnc().Sent().find("HELP-TEXT"), std::string::npos);
}

TEST_F(FileTransferTest, EscStopsTheTransferTheLinkStaysAndATypedLineGoesOut) {
  SendingTheFile();
  Steps()
      .Keys("\x1b")
      .WaitScreen(
          ">> \x9A"
          "bertragung abgebrochen: mit Esc gestoppt (")
      .WaitSent(kXoff + kXon)  // the report, and the end of the ALT-S frame
      .Keys("hello\r")
      .WaitSent("hello\r");
  EXPECT_EQ(RunToQuit(), 0);
  const std::string sent = SentInTransfer();
  const size_t stopAt = sent.find(kXoff + kXon + "hello\r");
  ASSERT_NE(stopAt, std::string::npos) << sent;
  EXPECT_EQ(sent.find("line 300"), std::string::npos);
  EXPECT_EQ(sent.find("73 from:"), std::string::npos) << "no greeting, no end text";
  // Part of a line on its way is cancelled, not sent.
  if (stopAt > 0 && sent[stopAt - 1] != '\r') {
    EXPECT_EQ(sent[stopAt - 1], kCancelLine);
  }
}

TEST_F(FileTransferTest, AltXEndsTheProgramFromTheTransferAndKeepsTheSettings) {
  SendingTheFile();
  Steps().Alt('x');
  EXPECT_EQ(Steps().RunProgram(), 0);
  EXPECT_TRUE(FileExists("KORVIAN.DEF"));
  EXPECT_TRUE(ScreenShows("Ende KORVIAN:"));
  const std::string sent = SentInTransfer();
  EXPECT_EQ(sent.find("line 300"), std::string::npos);
  EXPECT_EQ(sent.find("73 from:"), std::string::npos);
  EXPECT_EQ(sent.substr(sent.size() - kQuitBytes.size()), kQuitBytes) << sent;
}

TEST_F(FileTransferTest, AStationsDisconnectDuringTheTransferEndsItWithTheLink) {
  SendingTheFile();
  Steps()
      .Do([] { core::RemoteOn = true; }, "remote mode")
      .TncSends("\r\n/$D\r\n")
      .WaitSent("\x03")
      .TncSends("cmd:")  // the TNC in command mode after the disconnect's Ctrl-C
      .WaitScreen(
          ">> \x9A"
          "bertragung abgebrochen: Verbindung beendet (");
  EXPECT_EQ(RunToQuit(), 0);
  const std::string sent = SentInTransfer();
  const size_t disconnectAt = sent.find("\x03\rD\rD\r");
  ASSERT_NE(disconnectAt, std::string::npos) << sent;
  EXPECT_EQ(sent.find("line", disconnectAt), std::string::npos) << sent;
}

TEST_F(FileTransferTest, AMacroGoesOnWithItsNextLineWhenTheLinkOfItsTransferEnds) {
  WriteFile("KORVIAN.MAC", "TRANSMIT: T.TXT\r\nSEND: after\r\n");
  Steps()
      .Extended(kF1)
      .WaitSent(kStartBytes + kXoff + kXon)
      .Alt('m')
      .WaitScreen("Program: [ KORVIAN.MAC ]:")
      .Keys("\r")
      .WaitSent("line 3\r")
      .TncSends("\r\n*** DISCONNECTED\r\n")
      .WaitScreen(
          ">> \x9A"
          "bertragung abgebrochen: Verbindung beendet (")
      .WaitScreen("END:");
  EXPECT_EQ(RunToQuit(), 0);
  const std::string& sent = Tnc().Sent();
  EXPECT_EQ(sent.find("line 300"), std::string::npos);
  EXPECT_NE(sent.find(kXoff + " after\r"), std::string::npos) << sent;
}

}  // namespace
}  // namespace app
