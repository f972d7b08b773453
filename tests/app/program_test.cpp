#include "app/program.h"

#include <gtest/gtest.h>

#include "app/program_fixture.h"
#include "core/settings.h"
#include "link/serial.h"
#include "platform/console.h"
#include "platform/machine.h"

namespace app {
namespace {

TEST_F(ProgramTest, ADefaultStartOpensCom1At9600SevenEvenOneWithSoftwareHandshake) {
  // The banner's key is the loop's first key.
  Steps()
      .WaitScreen("KORVIAN Version 2.10")
      .Keys("a")
      .WaitScreen("Hilfe=ALT-H")
      .Do(
          [this] {
            EXPECT_EQ(Tnc().Params(), (pc::LineParams{9600, 7, 'E', 1}));
            EXPECT_TRUE(serial::Driver().SoftwareFlow);
            // Row 25 cell by cell: column 80 keeps the banner's backdrop for the run.
            EXPECT_EQ(RowText(25), "< > COM:1:9600:e:7:1 : $3F8:IRQ4  LOG:KORVIAN.LOG>OFF" +
                                       std::string(11, ' ') + "\x0E  Hilfe=ALT-H \xB0");
            for (int column = 1; column <= 79; ++column) EXPECT_EQ(AttrAt(column, 25), 0x71);
            EXPECT_EQ(AttrAt(80, 25), 0x70);
          },
          "check the line");
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_EQ(Tnc().Sent(), kStartBytes + "a" + kQuitBytes);
}

TEST_F(ProgramTest, AltXLeavesTheClosingScreenAndEndsWithExitCodeZero) {
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_EQ(Tnc().Sent(), kStartBytes + kQuitBytes);  // XON, then XOFF as the last bytes
  EXPECT_FALSE(serial::PortIsOpen());
  const std::string blank(80, ' ');
  EXPECT_EQ(RowText(1), blank);
  EXPECT_EQ(RowText(2), "Ende KORVIAN:2.10" + blank.substr(17));
  EXPECT_EQ(RowText(3), blank);
  EXPECT_EQ(RowText(4).substr(0, 24), "Auf Wiederh\x94ren und 73 !");
  for (int column = 1; column <= 17; ++column) EXPECT_EQ(AttrAt(column, 2), 0x07);
  for (int column = 1; column <= 24; ++column) EXPECT_EQ(AttrAt(column, 4), 0x07);
  EXPECT_EQ(pc::WhereX(), 1);
  EXPECT_EQ(pc::WhereY(), 5);
  EXPECT_TRUE(pc::CursorVisible());
  EXPECT_TRUE(FileExists("KORVIAN.DEF"));
}

TEST_F(ProgramTest, AMissingPortEndsWithTheFatalLineBeforeAnythingIsSent) {
  pc::DetachLine(1);
  EXPECT_EQ(Steps().RunProgram(), 1);
  // on the row below the settings file's message (which has no line end of its own)
  int messageRow = 0;
  for (int row = 1; row <= 24 && messageRow == 0; ++row) {
    if (RowText(row).find("Standardparametern") != std::string::npos) messageRow = row;
  }
  ASSERT_NE(messageRow, 0);
  EXPECT_EQ(RowText(messageRow + 1).substr(0, 62),
            "KORVIAN Fataler Fehler: COM1 nicht vorhanden! Programm beendet");
  EXPECT_FALSE(FileExists("KORVIAN.DEF"));
}

// Looked up before the start for the virtual PC's look at the port's line: the port and
// the base address that KORVIAN.DEF gives, the settings in force left as they are.
TEST_F(ProgramTest, TheTncPortAddressIsTheOneTheSettingsFileNames) {
  const struct {
    const char* file;
    uint16_t address;
  } cases[] = {
      {"", 0x3F8},
      {"4 3 5 2\r\n$3F8 $2F8 $3E8 $2E8\r\n 2\r\n", 0x2F8},
      {"4 3 5 2\r\n$2E8 $2F8 $3E8 $3F8\r\n 1\r\n", 0x2E8},
      {"4 3 5 2\r\n$3F8 $2F8 $3E8 $2E8\r\n 5\r\n", 0},
  };
  for (const auto& c : cases) {
    WriteFile("KORVIAN.DEF", c.file);
    core::Settings.ComPort = 3;
    EXPECT_EQ(TncPortAddress(), c.address) << c.file;
    EXPECT_EQ(core::Settings.ComPort, 3);
  }
}

TEST_F(ProgramTest, EveryStartHasTheEchoOffTheBellOnAndRemoteModeOff) {
  Steps().Alt('k').Alt('n').Alt('r');
  RunToQuit();
  EXPECT_TRUE(core::LocalEcho);
  EXPECT_FALSE(core::BellOn);
  EXPECT_TRUE(core::RemoteOn);
  support::Script again(Tnc());
  again.Alt('x');
  EXPECT_EQ(again.RunProgram(), 0);
  EXPECT_FALSE(core::LocalEcho);
  EXPECT_TRUE(core::BellOn);
  EXPECT_FALSE(core::RemoteOn);
}

TEST_F(ProgramTest, TheLogOpenAtTheEndIsClosedWithEveryReceivedByte) {
  Steps().Alt('l').WaitScreen("]:").Keys("\r").TncSends(std::string("a\0b", 3)).WaitScreen("ab");
  RunToQuit();
  EXPECT_FALSE(core::LogOn);
  EXPECT_EQ(ReadFile("KORVIAN.LOG"), std::string("a\0b", 3));
}

}  // namespace
}  // namespace app
