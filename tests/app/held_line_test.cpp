// The station while the line holds our sending (the TNC's XOFF, or CTS or DSR off under
// handshake H): received text goes on being shown, logged and scanned, typed keys wait in
// the keyboard buffer and go out after the release, and ALT-X ends the program in order
// from any wait for the line.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/program_fixture.h"
#include "app/scan_codes.h"
#include "core/settings.h"
#include "link/serial.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/speaker.h"

namespace app {
namespace {

constexpr uint8_t kF1 = 59;
constexpr uint64_t kPromptEndUs = 2000000;  // "within a second or two"

class HeldLineTest : public ProgramTest {
 protected:
  // The steps that switch the log on (ALT-L, Enter for the name offered).
  void LogOn() {
    Steps()
        .Alt('l')
        .WaitScreen("Letzte Logdatei")
        .Keys("\r")
        .WaitUntil([] { return core::LogOn; }, "log on");
  }
  // The banner's key (F1, which does nothing), and the loop has started.
  void Started() { Steps().Extended(kF1).WaitSent(kStartBytes + kXoff + kXon); }
  // A settings file with the handshake's letter.
  void UseHandshake(char letter) {
    std::string def = ReadFixture();
    const std::string soft = "\r\nS        =";
    def.replace(def.find(soft), soft.size(), std::string("\r\n") + letter + "        =");
    WriteFile("KORVIAN.DEF", def);
  }
  static std::string ReadFixture() {
    std::ifstream in(std::string(KORVIAN_SOURCE_DIR) + "/tests/config/fixtures/KORVIAN.DEF",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // ALT-X, noting when it is typed; the program's exit code.
  int QuitNoted() {
    Steps().Do([this] { quitUs_ = pc::NowUs(); }, "note").Alt('x');
    return Steps().RunProgram();
  }
  // The program ended within the prompt's time of the ALT-X, having sent just
  // `sent`, and kept its settings file.
  void ExpectEndedPromptly(const std::string& sent) {
    EXPECT_LT(pc::NowUs() - quitUs_, kPromptEndUs);
    EXPECT_EQ(Tnc().Sent(), sent) << "nothing goes out while held";
    EXPECT_TRUE(FileExists("KORVIAN.DEF"));
  }

  uint64_t quitUs_ = 0;
};

// The TNC's XOFF has come in.
bool Held() {
  return !serial::Driver().TxEnabled;
}

// The hold meets the command's own XOFF: the ALT-X whose 0 the loop has read still ends.
TEST_F(HeldLineTest, AltXEndsTheProgramWhenTheTncHoldsItsOwnOpeningXoff) {
  Started();
  Steps().TncSends("cmd:\x13").WaitUntil(Held, "held");
  EXPECT_EQ(QuitNoted(), 0);
  ExpectEndedPromptly(kStartBytes + kXoff + kXon);
}

// Found by fuzzing the received stream: what came before and while the end waited for the
// line is logged before the log closes, whether the wait held the loop's own sending or a
// station's disconnect (whose request is logged too).
struct HeldEndCase {
  const char* name;
  const char* tncSends;  // ends with the XOFF that holds us, or starts the held disconnect
  const char* logged;
};

void PrintTo(const HeldEndCase& c, std::ostream* os) {
  *os << c.name;
}

class HeldEndLogTest : public HeldLineTest, public testing::WithParamInterface<HeldEndCase> {};

TEST_P(HeldEndLogTest, BytesThatCameWhileTheEndWaitedForTheLineAreLogged) {
  LogOn();
  Steps()
      .WaitSent(kStartBytes + kXoff + kXon)
      .TncSends(GetParam().tncSends)
      .WaitUntil(Held, "held")
      .Do(
          [this] {
            Tnc().Deliver("LAST");
            pc::PushExtendedKey(app::kAltX);
          },
          "the last bytes and ALT-X together");
  EXPECT_EQ(Steps().RunProgram(), 0);
  EXPECT_EQ(ReadFile("KORVIAN.LOG"), GetParam().logged);
}

INSTANTIATE_TEST_SUITE_P(
    Waits, HeldEndLogTest,
    testing::Values(HeldEndCase{"OwnSending", "cmd:\x13", "cmd:LAST"},
                    HeldEndCase{"RemoteDisconnect", "/$R\x13\x01/$D", "/$R\x01/$DLAST"}),
    [](const testing::TestParamInfo<HeldEndCase>& info) { return info.param.name; });

TEST_F(HeldLineTest, AltXEndsTheProgramInOrderWhileTheTncHoldsATypedKey) {
  LogOn();
  Steps()
      .WaitSent(kStartBytes + kXoff + kXon)
      .TypeAhead()
      .TncSends("Hello\r\ncmd:\x13")
      .WaitUntil(Held, "held")
      .Keys("a")
      .WaitMs(3000)
      .TncSends("STILL HERE")
      .WaitScreen("STILL HERE");
  EXPECT_EQ(QuitNoted(), 0);
  ExpectEndedPromptly(kStartBytes + kXoff + kXon);
  EXPECT_FALSE(core::LogOn);
  EXPECT_EQ(ReadFile("KORVIAN.LOG"), "Hello\r\ncmd:STILL HERE") << "logged while held";
  EXPECT_TRUE(ScreenShows("Auf Wiederh\x94ren und 73 !"));
}

TEST_F(HeldLineTest, KeysAndCommandsTypedWhileHeldWaitInOrderAndGoOutAfterTheRelease) {
  Started();
  Steps()
      .TypeAhead()
      .TncSends("\x13")
      .WaitUntil(Held, "held")
      .Keys("ab")
      .Extended(49)  // ALT-N waits its turn like a key
      .Keys("c")
      .WaitMs(1000)
      .TncSends("text /$R")  // shown and scanned meanwhile
      .WaitScreen("text /$R")
      .Do(
          [this] {
            EXPECT_TRUE(core::RemoteOn) << "scanned";
            EXPECT_EQ(pc::KeysWaiting(), 4u) << "b, ALT-N and c wait";
            EXPECT_TRUE(core::BellOn) << "ALT-N waits";
            EXPECT_EQ(Tnc().Sent(), kStartBytes + kXoff + kXon);
          },
          "held")
      .TncSends("\x11")
      .WaitSent(kStartBytes + kXoff + kXon + "ab" + kXoff + kXon + "c")
      .Do([] { EXPECT_FALSE(core::BellOn); }, "ALT-N done");
  EXPECT_EQ(RunToQuit(), 0);
}

TEST_F(HeldLineTest, AFullKeyboardBufferBeepsAndAltXStillEndsTheProgram) {
  Started();
  Steps()
      .TypeAhead()
      .TncSends("\x13")
      .WaitUntil(Held, "held")
      .Keys("a")
      .WaitMs(100)
      .Do(
          [] {
            pc::ClearSpeakerLog();
            // The loop holds "a"; the buffer takes fifteen more and beeps for the rest.
            pc::PushKeys("bcdefghijklmnopqrs");
            EXPECT_EQ(pc::KeysWaiting(), pc::kKeyBufferKeys);
            EXPECT_FALSE(pc::SpeakerLog().empty()) << "the full buffer beeps";
          },
          "type ahead");
  EXPECT_EQ(QuitNoted(), 0);
  ExpectEndedPromptly(kStartBytes + kXoff + kXon);
}

TEST_F(HeldLineTest, AltXTypedBeforeTheHoldJumpsTheQueue) {
  Started();
  Steps()
      .TypeAhead()
      .TncSends("\x13")
      .WaitUntil(Held, "held")
      .Do(
          [] {
            pc::PushKeys("ab");
            pc::PushExtendedKey(app::kAltX);
          },
          "type");
  EXPECT_EQ(Steps().RunProgram(), 0);
  EXPECT_EQ(Tnc().Sent(), kStartBytes + kXoff + kXon);
  EXPECT_TRUE(FileExists("KORVIAN.DEF"));
}

// A command whose sending the line holds: its files, and what it is started with.
struct HeldCommandCase {
  const char* name;
  char altLetter;
  std::string answer;    // typed at the command's prompt
  std::string tncSends;  // what starts the command instead, after the ALT key
  std::string sentFirst;
  std::string neverSent;
  std::string closingBytes;  // a key command's XON, and the last XOFF
};

void PrintTo(const HeldCommandCase& c, std::ostream* os) {
  *os << c.name;
}

class HeldCommandTest : public HeldLineTest, public testing::WithParamInterface<HeldCommandCase> {};

TEST_P(HeldCommandTest, AltXEndsItAndTheClosingBytesGoOutWhenTheLineTakesThem) {
  const HeldCommandCase& c = GetParam();
  WriteFile("KORVIAN.INI", "MYCALL N0CALL\r\nMONITOR ON\r\n");
  WriteFile("KORVIAN.MAC", "SEND: MYCALL N0CALL\r\nSEND: MONITOR ON\r\n");
  WriteFile("T.TXT", "MYCALL N0CALL\r\nMONITOR ON\r\n");
  Steps().Alt(c.altLetter);
  if (!c.answer.empty()) Steps().Keys(c.answer);
  if (!c.tncSends.empty()) Steps().WaitSent(kStartBytes + kXoff + kXon).TncSends(c.tncSends);
  Steps()
      .WaitSent(c.sentFirst)
      .TypeAhead()
      .TncSends("\x13")
      .WaitUntil(Held, "held")
      .WaitMs(2000)
      .Alt('x')
      .WaitMs(200)
      .TncSends("\x11");  // the line takes the closing bytes within the moment
  EXPECT_EQ(Steps().RunProgram(), 0);
  const std::string& sent = Tnc().Sent();
  EXPECT_EQ(sent.substr(sent.size() - c.closingBytes.size()), c.closingBytes);
  EXPECT_EQ(sent.find(c.neverSent), std::string::npos) << "the command went no further";
  EXPECT_TRUE(FileExists("KORVIAN.DEF"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, HeldCommandTest,
    testing::Values(
        HeldCommandCase{"AltC", 'c', "", "", "MYCALL", "MONITOR ON\r", kXon + kXoff},
        HeldCommandCase{"MacroSend", 'm', "\r", "", "MYCALL", "MONITOR ON\r", kXon + kXoff},
        HeldCommandCase{"FileTransfer", 's', "T.TXT\r", "", "MYCALL", "MONITOR ON\r", kXon + kXoff},
        // ALT-R switches remote mode on; the station's request starts the disconnect.
        HeldCommandCase{"RemoteDisconnect", 'r', "", "/$D\r", "\x03", "D\rD\r", kXoff}),
    [](const testing::TestParamInfo<HeldCommandCase>& info) { return info.param.name; });

TEST_F(HeldLineTest, UnderHandshakeHCtsOffHoldsUsAndAltXEndsTheProgram) {
  UseHandshake('H');
  Steps()
      .Extended(kF1)
      .WaitSent(kStartBytes.substr(1) + kXoff + kXon)  // no XON at the opening under H
      .Do([this] { Tnc().SetCts(false); }, "CTS off")
      .TypeAhead()
      .Keys("a")
      .TncSends("Hello\r\ncmd:")
      .WaitScreen("cmd:");
  EXPECT_EQ(QuitNoted(), 0);
  ExpectEndedPromptly(kStartBytes.substr(1) + kXoff + kXon);
}

// A line that takes no bytes (a lost line) holds our sending under every handshake, as the
// TNC's stop does.
struct HandshakeCase {
  const char* name;
  char letter;
};

void PrintTo(const HandshakeCase& c, std::ostream* os) {
  *os << c.name;
}

class LineTakesNoBytesTest : public HeldLineTest,
                             public testing::WithParamInterface<HandshakeCase> {
 protected:
  void SetUp() override {
    HeldLineTest::SetUp();
    UseHandshake(GetParam().letter);
  }
  // Past the banner with the line lost: what the TNC got by then.
  std::string StartedAndLost() {
    // Only handshake S opens with an XON.
    const std::string sent =
        (GetParam().letter == 'S' ? kStartBytes : kStartBytes.substr(1)) + kXoff + kXon;
    Steps()
        .Extended(kF1)
        .WaitSent(sent)
        .Do([this] { Tnc().SetTakesBytes(false); }, "the line lost")
        .TypeAhead();
    return sent;
  }
};

// Received text goes on being shown, further keys wait in the keyboard buffer, and when the
// line takes bytes again the held key and those after it go out in order, each once.
TEST_P(LineTakesNoBytesTest, TypedKeysWaitAndGoOutOnceWhenTheLineTakesBytesAgain) {
  const std::string sent = StartedAndLost();
  Steps()
      .Keys("ab")
      .WaitMs(3000)
      .TncSends("Hello\r\ncmd:")
      .WaitScreen("cmd:")
      .Do(
          [this, sent] {
            EXPECT_EQ(pc::KeysWaiting(), 1u) << "b waits";
            EXPECT_EQ(Tnc().Sent(), sent) << "a is held";
            Tnc().SetTakesBytes(true);
          },
          "the line back")
      .WaitSent(sent + "ab");
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_EQ(Tnc().Sent(), sent + "ab" + kQuitBytes);
}

TEST_P(LineTakesNoBytesTest, AltXEndsTheProgramAtOnce) {
  const std::string sent = StartedAndLost();
  Steps().Keys("a").WaitMs(1000);
  EXPECT_EQ(QuitNoted(), 0);
  ExpectEndedPromptly(sent);
}

INSTANTIATE_TEST_SUITE_P(Handshakes, LineTakesNoBytesTest,
                         testing::Values(HandshakeCase{"None", 'K'}, HandshakeCase{"Software", 'S'},
                                         HandshakeCase{"Hardware", 'H'}),
                         [](const testing::TestParamInfo<HandshakeCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace app
