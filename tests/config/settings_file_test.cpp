#include "config/settings_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/settings.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "support/machine_test.h"

namespace config {
namespace {

constexpr char kEof = 26;

std::string HandWrittenDefaults() {
  std::ifstream in(std::string(KORVIAN_SOURCE_DIR) + "/tests/config/fixtures/KORVIAN.DEF",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> SplitLines(const std::string& file) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = file.find("\r\n"); end != std::string::npos;
       start = end + 2, end = file.find("\r\n", start)) {
    lines.push_back(file.substr(start, end - start));
  }
  return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
  std::string file;
  for (const std::string& line : lines) file += line + "\r\n";
  return file;
}

class SettingsFileTest : public support::MachineTest {
 protected:
  // Reads the file and returns the virtual time the reader took.
  uint64_t ReadTimedUs() {
    uint64_t startUs = pc::NowUs();
    ReadSettingsFile();
    return pc::NowUs() - startUs;
  }
  // The default file with line `number` (1-based) replaced.
  std::vector<std::string> DefaultLinesWith(size_t number, const std::string& line) {
    std::vector<std::string> lines = SplitLines(HandWrittenDefaults());
    lines.at(number - 1) = line;
    return lines;
  }
};

TEST_F(SettingsFileTest, DefaultsAreWrittenExactlyAsTheHandWrittenFile) {
  ASSERT_EQ(SplitLines(HandWrittenDefaults()).size(), 18u);
  WriteSettingsFile();
  EXPECT_EQ(ReadFile("KORVIAN.DEF"), HandWrittenDefaults());
}

TEST_F(SettingsFileTest, ValuesAreWrittenInTheirColumnsAndRunTogetherWhenTheyFillThem) {
  core::SettingsRecord& s = core::Settings;
  s.PortIrq[1] = 12345;
  s.PortIrq[4] = 65535;
  s.PortBase[3] = 1000;
  s.PortBase[4] = 0xABCD;
  s.Baud = 38400;
  s.Parity = 'N';
  s.RxColors = {-100, 1000};
  s.DelayCount = -32768;
  s.BbsEnd = "/ex";
  s.MyCall = "DL1ABC-15";
  WriteSettingsFile();
  std::vector<std::string> lines = SplitLines(ReadFile("KORVIAN.DEF"));
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "12345    3    565535 = Interruptrequest COM 1..4");
  EXPECT_EQ(lines[1], "$3F8 $2F8 $3E8 $ABCD  = BasisAdresse     COM 1..4");
  EXPECT_EQ(lines[3], "   38400 = BAUD");
  EXPECT_EQ(lines[5], "N        = Parity / -U-ngerade -G-erade -K-eine");
  EXPECT_EQ(lines[8], "-1001000 = Vorder / Hintergrund Terminal: RxText ");
  EXPECT_EQ(lines[12], "  -32768 = Delay Konstante (ca 120 f\x81r XT / 6000 f\x81r 386/25)");
  EXPECT_EQ(lines[13], "/ex  = BBS FileTransfer Ende");
  EXPECT_EQ(lines[17], "DL1ABC-15");
}

TEST_F(SettingsFileTest, WriteThenReadGivesBackEveryFieldButTheSecondWordOfBbsEnd) {
  core::SettingsRecord& s = core::Settings;
  s.ComPort = 2;
  s.Baud = 1200;
  s.DataBits = 8;
  s.Parity = 'N';
  s.StopBits = 2;
  s.Handshake = 'h';
  for (int port = 1; port <= 4; ++port) {
    s.PortBase[port] = static_cast<uint16_t>(0x100 * port + 8);
    s.PortIrq[port] = static_cast<uint16_t>(port + 2);
  }
  s.PortBase[3] = 1000;
  s.MyCall = "DL1ABC-15X";
  s.DelayCount = -5;
  s.LogDir = "C:\\LOG\\";
  s.LogName = "NEU.LOG";
  s.EditorPath = "C:\\DOS\\EDIT.COM";
  s.RxColors = {7, 0};
  s.MsgColors = {-3, 2};
  s.StatusColors = {0, 7};
  s.TxColors = {12, 15};
  s.BbsEnd = "/ex und hopp";
  const core::SettingsRecord written = s;

  WriteSettingsFile();
  core::SetDefaults();
  ReadSettingsFile();

  EXPECT_EQ(s.ComPort, written.ComPort);
  EXPECT_EQ(s.Baud, written.Baud);
  EXPECT_EQ(s.DataBits, written.DataBits);
  EXPECT_EQ(s.Parity, written.Parity);
  EXPECT_EQ(s.StopBits, written.StopBits);
  EXPECT_EQ(s.Handshake, written.Handshake);
  for (int port = 1; port <= 4; ++port) {
    EXPECT_EQ(s.PortBase[port], written.PortBase[port]) << port;
    EXPECT_EQ(s.PortIrq[port], written.PortIrq[port]) << port;
  }
  EXPECT_EQ(s.MyCall, written.MyCall);
  EXPECT_EQ(s.DelayCount, written.DelayCount);
  EXPECT_EQ(s.LogDir, written.LogDir);
  EXPECT_EQ(s.LogName, written.LogName);
  EXPECT_EQ(s.EditorPath, written.EditorPath);
  for (auto pair : {&core::SettingsRecord::RxColors, &core::SettingsRecord::MsgColors,
                    &core::SettingsRecord::StatusColors, &core::SettingsRecord::TxColors}) {
    EXPECT_EQ((s.*pair).Fg, (written.*pair).Fg);
    EXPECT_EQ((s.*pair).Bg, (written.*pair).Bg);
  }
  EXPECT_EQ(s.BbsEnd, "/ex");
  EXPECT_FALSE(ScreenShows("DEF")) << "no message";
}

TEST_F(SettingsFileTest, AFileSavedOnLinuxReadsAsItsCrLfTwin) {
  core::Settings.ComPort = 2;
  core::Settings.Parity = 'N';
  core::Settings.Handshake = 'H';
  core::Settings.EditorPath = "/usr/bin/vi";
  core::Settings.BbsEnd = "/ex";
  core::Settings.MyCall = "DL1ABC";
  WriteSettingsFile();
  const std::string crLf = ReadFile("KORVIAN.DEF");
  WriteFile("KORVIAN.DEF", support::WithLinuxLineEnds(crLf));
  core::SetDefaults();
  ReadSettingsFile();
  WriteSettingsFile();
  EXPECT_EQ(ReadFile("KORVIAN.DEF"), crLf) << "the same settings, written back as DOS text";
  EXPECT_FALSE(ScreenShows("DEF")) << "no message";
}

TEST_F(SettingsFileTest, TheDefaultFileReadsBackAsTheDefaultsWithAnEmptyBbsEnd) {
  WriteFile("KORVIAN.DEF", HandWrittenDefaults());
  core::Settings.ComPort = 3;
  core::Settings.LogName = "X";
  core::Settings.MyCall = "DL1ABC";
  core::Settings.BbsEnd = "/ex";
  EXPECT_EQ(ReadTimedUs(), 1'000'000u) << "every start with a file pauses a second";
  EXPECT_EQ(core::Settings.ComPort, 1);
  EXPECT_EQ(core::Settings.Parity, 'e');
  EXPECT_EQ(core::Settings.LogName, "KORVIAN.LOG");
  EXPECT_EQ(core::Settings.EditorPath, "");
  EXPECT_EQ(core::Settings.MyCall, " ");
  EXPECT_EQ(core::Settings.BbsEnd, "") << "the comment alone is no end text";
  EXPECT_EQ(pc::ConsoleBellCount(), 0);
  EXPECT_FALSE(ScreenShows("DEF"));
}

TEST_F(SettingsFileTest, AMissingFileRingsReportsCodeTwoAndKeepsTheDefaults) {
  EXPECT_EQ(ReadTimedUs(), 1'000'000u);
  EXPECT_EQ(pc::ConsoleBellCount(), 1);
  const std::string message =
      "2KORVIAN.DEF nicht zu \x94"
      "ffnen - Arbeite mit Standardparametern";
  EXPECT_EQ(RowText(1).substr(0, message.size()), message);
  EXPECT_EQ(pc::WhereX(), static_cast<int>(message.size()) + 1) << "no line end";
  EXPECT_EQ(core::Settings.ComPort, 1);
  EXPECT_EQ(core::Settings.LogName, "KORVIAN.LOG");
}

TEST_F(SettingsFileTest, NumbersTakeEitherSyntaxAfterBlanksAndLineEnds) {
  std::vector<std::string> lines = DefaultLinesWith(2, "1016 760\t1000   744");
  lines[3] = "  +$2580";         // Baud
  lines[6] = "2";                // StopBits, nothing after it
  lines[9] = "$e -$1 trailing";  // MsgColors
  lines[12] = "-120";            // DelayCount
  WriteFile("KORVIAN.DEF", JoinLines(lines));
  ReadSettingsFile();
  const core::SettingsRecord& s = core::Settings;
  EXPECT_EQ(s.PortBase[1], 1016);
  EXPECT_EQ(s.PortBase[2], 760);
  EXPECT_EQ(s.PortBase[3], 1000);
  EXPECT_EQ(s.PortBase[4], 744);
  EXPECT_EQ(s.Baud, 9600);
  EXPECT_EQ(s.StopBits, 2);
  EXPECT_EQ(s.MsgColors.Fg, 14);
  EXPECT_EQ(s.MsgColors.Bg, -1);
  EXPECT_EQ(s.DelayCount, -120);
  EXPECT_EQ(s.Handshake, 'S') << "later lines are read from their places";
  EXPECT_FALSE(ScreenShows("DEF"));
}

TEST_F(SettingsFileTest, TextLinesKeepWhatFitsAndBbsEndIsTheFirstWord) {
  std::vector<std::string> lines = DefaultLinesWith(14, "   /ex quit  = BBS FileTransfer Ende");
  lines[14] = std::string(254, 'p') + "XYZ";  // EditorPath
  lines[15] = "D:\\LOGS\\";
  lines[17] = "DL1ABC-15XYZ";  // MyCall
  WriteFile("KORVIAN.DEF", JoinLines(lines));
  ReadSettingsFile();
  EXPECT_EQ(core::Settings.BbsEnd, "/ex");
  EXPECT_EQ(core::Settings.EditorPath.Str(), std::string(254, 'p') + "X");
  EXPECT_EQ(core::Settings.LogDir, "D:\\LOGS\\") << "the long line's rest is skipped";
  EXPECT_EQ(core::Settings.LogName, "KORVIAN.LOG");
  EXPECT_EQ(core::Settings.MyCall, "DL1ABC-15X");
}

TEST_F(SettingsFileTest, ANonNumberFailsWithCode106AndEmptiesEveryLaterField) {
  WriteFile("KORVIAN.DEF", JoinLines(DefaultLinesWith(3, "COM1")));
  core::Settings.BbsEnd = "/ex";
  EXPECT_EQ(ReadTimedUs(), 1'000'000u);
  const core::SettingsRecord& s = core::Settings;
  EXPECT_EQ(s.PortIrq[4], 2) << "fields before the fault keep what the file gave";
  EXPECT_EQ(s.PortBase[1], 0x3F8);
  EXPECT_EQ(s.ComPort, 0);
  EXPECT_EQ(s.Baud, 0);
  EXPECT_EQ(s.DataBits, 0);
  EXPECT_EQ(s.Parity, kEof);
  EXPECT_EQ(s.StopBits, 0);
  EXPECT_EQ(s.Handshake, kEof);
  EXPECT_EQ(s.RxColors.Fg, 0);
  EXPECT_EQ(s.TxColors.Bg, 0);
  EXPECT_EQ(s.DelayCount, 0);
  EXPECT_EQ(s.BbsEnd, "");
  EXPECT_EQ(s.EditorPath, "");
  EXPECT_EQ(s.LogDir, "");
  EXPECT_EQ(s.LogName, "");
  EXPECT_EQ(s.MyCall, "");
  EXPECT_EQ(RowText(1).substr(0, 43), "106DEF nicht zu lesen - Fehler in der Datei");
  EXPECT_EQ(pc::WhereX(), 44) << "no line end";
  EXPECT_EQ(pc::ConsoleBellCount(), 0);
}

TEST_F(SettingsFileTest, AnEmptyNumberLineShiftsTheFollowingFieldsOntoTheWrongLines) {
  WriteFile("KORVIAN.DEF", JoinLines(DefaultLinesWith(9, "")));
  ReadSettingsFile();
  const core::SettingsRecord& s = core::Settings;
  EXPECT_EQ(s.RxColors.Fg, 14);
  EXPECT_EQ(s.RxColors.Bg, 4);
  EXPECT_EQ(s.MsgColors.Fg, 1);
  EXPECT_EQ(s.StatusColors.Bg, 15);
  EXPECT_EQ(s.TxColors.Fg, 80) << "the delay line's number";
  EXPECT_EQ(s.TxColors.Bg, 0) << "its comment is no number";
  EXPECT_EQ(s.LogName, "");
  EXPECT_EQ(RowText(1).substr(0, 43), "106DEF nicht zu lesen - Fehler in der Datei");
}

TEST_F(SettingsFileTest, AValueThatFillsItsColumnsRunsIntoTheOneBefore) {
  core::Settings.RxColors = {15, 1000};
  WriteSettingsFile();
  core::SetDefaults();
  ReadSettingsFile();
  EXPECT_EQ(core::Settings.RxColors.Fg, static_cast<int16_t>(151000));
  EXPECT_EQ(core::Settings.RxColors.Bg, 0);
  EXPECT_TRUE(ScreenShows("106DEF nicht zu lesen"));
}

TEST_F(SettingsFileTest, AShortFileIsNoFaultAndLeavesTheMissingFieldsEmpty) {
  std::vector<std::string> lines = SplitLines(HandWrittenDefaults());
  lines.resize(2);
  WriteFile("KORVIAN.DEF", JoinLines(lines));
  EXPECT_EQ(ReadTimedUs(), 1'000'000u);
  EXPECT_EQ(core::Settings.PortBase[4], 0x2E8);
  EXPECT_EQ(core::Settings.ComPort, 0);
  EXPECT_EQ(core::Settings.Parity, kEof);
  EXPECT_EQ(core::Settings.DelayCount, 0);
  EXPECT_EQ(core::Settings.LogName, "");
  EXPECT_FALSE(ScreenShows("DEF"));
}

TEST_F(SettingsFileTest, AnEndOfFileMarkEndsTheFileEarly) {
  std::string file = JoinLines(SplitLines(HandWrittenDefaults()));
  file.insert(file.find("KORVIAN.LOG"), 1, kEof);
  WriteFile("KORVIAN.DEF", file);
  ReadSettingsFile();
  EXPECT_EQ(core::Settings.DelayCount, 80);
  EXPECT_EQ(core::Settings.LogName, "");
  EXPECT_FALSE(ScreenShows("DEF"));
}

TEST_F(SettingsFileTest, AFileThatCannotBeCreatedIsReportedAndNothingIsWritten) {
  // A directory of that name: DOS refuses to create the file with code 5.
  std::filesystem::create_directory(dir_ / "KORVIAN.DEF");
  uint64_t startUs = pc::NowUs();
  WriteSettingsFile();
  EXPECT_EQ(pc::NowUs() - startUs, 1'000'000u);
  const std::string message =
      "5KORVIAN.DEF nicht zu \x94"
      "ffnen";
  EXPECT_EQ(RowText(1).substr(0, message.size() + 1), message + ' ') << RowText(1);
  EXPECT_EQ(pc::ConsoleBellCount(), 1);
  EXPECT_EQ(pc::WhereY(), 2) << "a line end follows";
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "KORVIAN.DEF"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1)
      << "no other file is left behind";
}

// While it lives, files of this process cannot grow beyond maxBytes: a write past that
// fails as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t maxBytes) {
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = maxBytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldSignal_)(int) = SIG_DFL;
};

TEST_F(SettingsFileTest, AFailedWriteIsReportedWithCode101AndLeavesTheOldFileWhole) {
  const std::string oldFile = HandWrittenDefaults();
  WriteFile("KORVIAN.DEF", oldFile);
  core::Settings.MyCall = "DL1ABC";
  uint64_t startUs = pc::NowUs();
  {
    FileSizeLimit limit(100);
    WriteSettingsFile();
  }
  EXPECT_EQ(pc::NowUs() - startUs, 0u) << "no pause";
  EXPECT_EQ(RowText(1).substr(0, 36), "101KORVIAN.DEF nicht zu beschreiben ") << RowText(1);
  EXPECT_EQ(pc::WhereY(), 2) << "a line end follows";
  EXPECT_EQ(pc::ConsoleBellCount(), 0);
  EXPECT_EQ(ReadFile("KORVIAN.DEF"), oldFile);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1)
      << "the half-written new file is gone";
}

}  // namespace
}  // namespace config
