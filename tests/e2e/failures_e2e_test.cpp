// The built program on a real pty: failures that must be seen on the host terminal. A
// KORVIAN.DEF that cannot be written at ALT-X is reported under the closing lines that
// stay there after the end, and a port map line holding a terminal command is shown, never
// obeyed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/pty_program.h"
#include "support/temp_folder.h"

namespace {

constexpr int kTimeoutMs = 10000;

class FailuresE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = support::MakeTempFolder("korvian-failures");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(tnc_.Open());
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Starts the program with the port map, past the banner to the terminal loop.
  void StartToTerminal(const std::string& portMap) {
    std::ofstream(dir_ / "KORVIAN.PRT", std::ios::binary) << portMap;
    support::PtyOptions options;
    options.binary = KORVIAN_BINARY;
    options.workDir = dir_.string();
    ASSERT_TRUE(program_.Start(options)) << program_.Error();
    ASSERT_TRUE(program_.WaitForText("Universelles  Terminalprogramm", kTimeoutMs))
        << program_.Screen().Dump();
    program_.Send(" ");
    ASSERT_TRUE(tnc_.WaitForReceived("\r\r ", kTimeoutMs)) << tnc_.Received();
  }

  // ALT-X, and the end with exit code 0.
  void QuitAndWait() {
    program_.Send("\x1bx");
    int exitCode = -1;
    ASSERT_TRUE(program_.WaitForExit(kTimeoutMs, exitCode)) << program_.Screen().Dump();
    EXPECT_EQ(exitCode, 0);
    program_.Pump(100);
  }

  // The row of the host terminal that shows the text, or 0.
  int RowShowing(const std::string& text) {
    for (int row = 1; row <= program_.Screen().Rows(); ++row) {
      if (program_.Screen().RowText(row).find(text) != std::string::npos) return row;
    }
    return 0;
  }

  std::filesystem::path dir_;
  support::PtyPeer tnc_;
  support::PtyProgram program_;
};

TEST_F(FailuresE2eTest, ASettingsFileThatCannotBeWrittenIsReportedUnderTheClosingLines) {
  StartToTerminal("COM1 " + tnc_.SlavePath() + "\n");
  std::filesystem::create_directory(dir_ / "KORVIAN.DEF");  // DOS refuses it with code 5
  QuitAndWait();
  const int farewell = RowShowing("Auf Wiederh\xC3\xB6ren und 73 !");
  ASSERT_GE(farewell, 3) << program_.Screen().Dump();
  EXPECT_EQ(program_.Screen().RowText(farewell - 2), "Ende KORVIAN:2.10");
  EXPECT_EQ(program_.Screen().RowText(farewell + 1),
            "5KORVIAN.DEF nicht zu \xC3\xB6"
            "ffnen")
      << program_.Screen().Dump();
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "KORVIAN.DEF"));
}

TEST_F(FailuresE2eTest, AMapLineHoldingATitleSequenceIsShownAndDoesNotRetitleTheTerminal) {
  StartToTerminal("COM2 \x1b]0;owned\x07\nCOM1 " + tnc_.SlavePath() + "\n");
  QuitAndWait();
  const std::string& written = program_.Output();
  EXPECT_EQ(written.find("\x1b]0;"), std::string::npos) << "no title change";
  EXPECT_NE(
      written.find("KORVIAN: KORVIAN.PRT, Zeile 1: unbekannte Leitung \"\\x1B]0;owned\\x07\""),
      std::string::npos)
      << written;
}

}  // namespace
