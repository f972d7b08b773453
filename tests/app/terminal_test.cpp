#include "app/terminal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "app/program_fixture.h"
#include "core/settings.h"
#include "link/serial.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/speaker.h"

namespace app {
namespace {

constexpr uint8_t kRecvAttr = 0x1F;  // white on blue
constexpr uint8_t kEchoAttr = 0x71;  // blue on light grey

using TerminalTest = ProgramTest;

TEST_F(TerminalTest, ReceivedTextShowsInTheReceiveColoursAndTheEchoOfTheLastKeyInTheEchoColours) {
  Steps()
      .Keys("e")
      .WaitSent(kStartBytes + "e")
      .TncSends(std::string("xe\0y\r\ne", 7))
      .WaitUntil([] { return pc::WhereX() == 2 && pc::WhereY() == 2; }, "text shown")
      .Do(
          [this] {
            EXPECT_EQ(RowText(1).substr(0, 4), "xey ");  // the 0 byte is not shown
            EXPECT_EQ(AttrAt(1, 1), kRecvAttr);
            EXPECT_EQ(AttrAt(2, 1), kEchoAttr);
            EXPECT_EQ(AttrAt(3, 1), kRecvAttr);
            EXPECT_EQ(CharAt(1, 2), 'e');
            EXPECT_EQ(AttrAt(1, 2), kEchoAttr);
          },
          "check the colours");
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_EQ(Tnc().Sent(), kStartBytes + "e" + kQuitBytes);  // the key went out once
}

TEST_F(TerminalTest, ReceivedBelSoundsTheTwoToneSignalOnlyWhenTheBellIsOn) {
  for (bool bellOn : {true, false}) {
    SCOPED_TRACE(bellOn);
    int bellsBefore = 0;
    support::Script script(Tnc());
    script
        .Extended(bellOn ? 59 : 49)  // F1 does nothing, ALT-N switches the bell off
        .WaitSent(kStartBytes + kXoff + kXon)
        .Do(
            [&bellsBefore] {
              pc::ClearSpeakerLog();
              bellsBefore = pc::ConsoleBellCount();
            },
            "quiet")
        .TncSends("\a")
        .WaitUntil([&bellsBefore] { return pc::ConsoleBellCount() > bellsBefore; }, "bell")
        .Do(
            [bellOn, &bellsBefore] {
              const auto& tones = pc::SpeakerLog();
              ASSERT_EQ(tones.size(), bellOn ? 16u : 0u);
              for (size_t i = 0; i < tones.size(); ++i) {
                EXPECT_EQ(tones[i].hz, i % 2 == 0 ? 1200 : 600);
                EXPECT_EQ(tones[i].endUs - tones[i].startUs, 20000u);
              }
              EXPECT_EQ(pc::ConsoleBellCount(), bellsBefore + 1);  // the console's own bell
            },
            "check the tones")
        .Alt('x');
    EXPECT_EQ(script.RunProgram(), 0);
    Tnc().TakeSent();
  }
}

struct KeyCommandCase {
  const char* name;
  uint8_t scanCode;
  std::string bytes;  // what the command itself sends between XOFF and XON
  std::function<bool(const pc::MemoryLine&)> effect;
  std::string keys = "";                    // typed into the command's dialog
  std::function<void()> prepare = nullptr;  // files and settings, once the program runs
};
// Test listings show the case by its name.
void PrintTo(const KeyCommandCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyCommandTest : public ProgramTest, public testing::WithParamInterface<KeyCommandCase> {};

TEST_P(KeyCommandTest, IsFramedByXoffAndXon) {
  const KeyCommandCase& c = GetParam();
  if (c.prepare) Steps().WaitScreen("Universelles").Do(c.prepare, "prepare");
  Steps().Extended(c.scanCode);
  if (!c.keys.empty()) Steps().Keys(c.keys);
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_EQ(Tnc().Sent(), kStartBytes + kXoff + c.bytes + kXon + kQuitBytes);
  EXPECT_TRUE(c.effect(Tnc()));
}

bool NoEffect(const pc::MemoryLine&) {
  return true;
}

std::string FileText(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An editor that notes its argument in args.out.
void PrepareEditor() {
  std::ofstream("ed.sh") << "#!/bin/sh\nprintf '%s' \"$1\" > args.out\n";
  std::filesystem::permissions("ed.sh", std::filesystem::perms::owner_all);
  core::Settings.EditorPath = "ed.sh";
}

bool EditorGot(const char* argument) {
  return FileText("args.out") == argument;
}

// Every key command, pressed through the terminal loop: a key a command does not take
// would reach the TNC, and a wrong scan code would run another command or none.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCommandTest,
    testing::Values(
        KeyCommandCase{"AltK", 37, "", [](const pc::MemoryLine&) { return core::LocalEcho; }},
        KeyCommandCase{"AltN", 49, "", [](const pc::MemoryLine&) { return !core::BellOn; }},
        KeyCommandCase{"AltR", 19, "", [](const pc::MemoryLine&) { return core::RemoteOn; }},
        KeyCommandCase{"AltB", 48, "",
                       [](const pc::MemoryLine& tnc) {
                         return tnc.Breaks().size() == 1 &&
                                tnc.Breaks()[0].endUs - tnc.Breaks()[0].startUs >= 300000 &&
                                tnc.Breaks()[0].endUs - tnc.Breaks()[0].startUs < 300100;
                       }},
        KeyCommandCase{"AltD", 32, "DAY  2612221830\r", NoEffect},
        KeyCommandCase{"ShiftF1", 84, "|A", NoEffect},
        KeyCommandCase{"ShiftF2", 85, "|B", NoEffect},
        KeyCommandCase{"ShiftF3", 86, "|C", NoEffect}, KeyCommandCase{"F1", 59, "", NoEffect},
        KeyCommandCase{"AltQ", 16, "", NoEffect}, KeyCommandCase{"CursorUp", 72, "", NoEffect},
        KeyCommandCase{"AltT", 20, "\r73 from:    18:31:00***22-12-2026\r", NoEffect, "",
                       [] {
                         pc::SetDateTime({2026, 12, 22, 18, 31, 0});
                       }},
        KeyCommandCase{"AltI", 23, "",
                       [](const pc::MemoryLine&) { return EditorGot("KORVIAN.LOG"); }, "",
                       PrepareEditor},
        KeyCommandCase{"AltE", 18, "", [](const pc::MemoryLine&) { return EditorGot("NOTIZ.TXT"); },
                       "NOTIZ.TXT\r", PrepareEditor},
        KeyCommandCase{"AltL", 38, "",
                       [](const pc::MemoryLine&) { return std::filesystem::exists("KORVIAN.LOG"); },
                       "\r"},
        KeyCommandCase{"AltH", 35, "", NoEffect, " "},
        KeyCommandCase{"AltS", 31, "", NoEffect, "FEHLT.TXT\r"},
        KeyCommandCase{"AltM", 50, "", NoEffect, "\r"},
        KeyCommandCase{"AltC", 46, "\x13MYCALL  \r\x11", NoEffect},
        KeyCommandCase{"AltF", 33, "", NoEffect, "q"},
        KeyCommandCase{"AltP", 25, "\x11",  // the port reopened under software handshake
                       [](const pc::MemoryLine& tnc) { return tnc.Params().parity == 'N'; },
                       "\r\r\rk\r\r\r\r\r"}),
    [](const testing::TestParamInfo<KeyCommandCase>& info) { return info.param.name; });

TEST_F(TerminalTest, TheBellAndRemoteMarksChangeAsSoonAsTheirKeyCommandEnds) {
  const std::string frame = kXoff + kXon;
  Steps()
      .Alt('n')
      .WaitSent(kStartBytes + frame)
      .Do([this] { EXPECT_EQ(CharAt(65, 25), ' '); }, "bell off")
      .Alt('r')
      .WaitSent(kStartBytes + frame + frame)
      .Do([this] { EXPECT_EQ(CharAt(66, 25), 'R'); }, "remote on")
      .Alt('n')
      .WaitSent(kStartBytes + frame + frame + frame)
      .Do(
          [this] {
            EXPECT_EQ(CharAt(65, 25), 14);
            EXPECT_EQ(CharAt(66, 25), 'R');
          },
          "bell on again");
  RunToQuit();
}

TEST_F(TerminalTest, AltDLaterStillSendsTheClockOfTheStart) {
  Steps().Keys("a");
  Steps().WaitMs(2 * 60 * 1000).Alt('d');  // the clock has moved on to 18:32
  RunToQuit();
  EXPECT_EQ(Tnc().Sent(), kStartBytes + "a" + kXoff + "DAY  2612221830\r" + kXon + kQuitBytes);
}

TEST_F(TerminalTest, LocalEchoShowsTypedKeysAndTheScanCodeOfTheCommandThatSwitchedItOn) {
  Steps()
      .Alt('k')
      .Keys("ab\r")
      .WaitUntil([] { return pc::WhereY() == 2; }, "Enter echoed")
      .Do(
          [this] {
            EXPECT_EQ(RowText(1).substr(0, 4), "%ab ");
            EXPECT_EQ(pc::WhereX(), 1);
            EXPECT_EQ(pc::WhereY(), 2);
          },
          "check the echo")
      .Alt('k')
      .WaitSent(kStartBytes + kXoff + kXon + "ab\r" + kXoff + kXon)
      .Do([this] { EXPECT_EQ(CharAt(1, 2), ' '); }, "nothing echoed");
  RunToQuit();
}

TEST_F(TerminalTest, AKeyTypedWhileTheTncHoldsUsWaitsForItsXon) {
  Steps()
      .Keys("a")
      .WaitSent(kStartBytes + "a")
      .TncSends("\x13")
      .WaitUntil([] { return !serial::Driver().TxEnabled; }, "held")
      .Keys("b")
      .WaitMs(2000)
      .Do([this] { EXPECT_EQ(Tnc().Sent(), kStartBytes + "a"); }, "b withheld")
      .TncSends("\x11")
      .WaitSent(kStartBytes + "ab");
  RunToQuit();
  EXPECT_EQ(Tnc().Sent(), kStartBytes + "ab" + kQuitBytes);
}

TEST_F(TerminalTest, BytesReceivedDuringAKeyCommandAreShownAfterItInOrder) {
  // 204 numbered lines of 10 bytes: 2040 waiting bytes, above the high-water mark.
  std::string lines;
  for (int i = 1; i <= 204; ++i) {
    char line[16];
    snprintf(line, sizeof line, "line%04d\r\n", i);
    lines += line;
  }
  Steps()
      .Alt('h')
      .WaitScreen("KORVIAN Version 2.10 - Hilfe")
      .TncSends(lines)
      .WaitMs(3000)
      .Do(
          [this] {
            EXPECT_EQ(serial::RxCount(), 2040);
            // The TNC was stopped once, at the high-water mark.
            EXPECT_EQ(Tnc().Sent(), kStartBytes + kXoff + kXoff);
          },
          "bytes wait in the ring")
      .Keys(" ")
      .WaitUntil([this] { return RowText(23).substr(0, 8) == "line0204"; }, "ring read")
      .Do(
          [this] {
            for (int row = 1; row <= 23; ++row) {
              char line[16];
              snprintf(line, sizeof line, "line%04d", 181 + row);
              EXPECT_EQ(RowText(row).substr(0, 8), line) << row;
            }
            // released when the ring was read empty
            EXPECT_EQ(Tnc().Sent(), kStartBytes + kXoff + kXoff + kXon + kXon);
          },
          "shown in order");
  RunToQuit();
}

}  // namespace
}  // namespace app
