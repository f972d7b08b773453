// The built binaries' command lines: the answers they give without starting (help,
// version, faults, no terminal) leave the folder untouched; a LINE backs the port in use
// over the port map, taken from the folder where the command was given, while -d makes
// another folder the station folder.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pty_program.h"
#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

constexpr int kTimeoutMs = 10000;

struct Answer {
  const char* name;
  std::vector<std::string> args;
  int exitCode;
  std::string out;  // the beginning of standard output
  std::string err;  // all of standard error
};

void PrintTo(const Answer& a, std::ostream* out) {
  *out << a.name;
}

class CommandLineAnswer : public ::testing::TestWithParam<Answer> {
 protected:
  void SetUp() override { dir_ = support::MakeTempFolder("korvian-cl"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_P(CommandLineAnswer, AnswersWithoutStartingAndWritesNothing) {
  std::vector<std::string> argv = {KORVIAN_BINARY};
  argv.insert(argv.end(), GetParam().args.begin(), GetParam().args.end());
  const support::CommandResult result = support::RunCommand(argv, dir_.string());
  EXPECT_EQ(result.exitCode, GetParam().exitCode);
  EXPECT_EQ(result.out.substr(0, GetParam().out.size()), GetParam().out) << result.out;
  EXPECT_EQ(result.err, GetParam().err);
  EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "the folder stays as it was";
}

const std::string kSeeHelp = " (Hilfe: korvian --help)\n";
const std::string kNoTerminal =
    "korvian: braucht ein Terminal als Standardein- und -ausgabe (KORVIAN ist ein "
    "Vollbildprogramm)\n";

INSTANTIATE_TEST_SUITE_P(
    Binary, CommandLineAnswer,
    ::testing::Values(
        Answer{"Help", {"--help"}, 0, "Aufruf: korvian [OPTIONEN] [LEITUNG]\n", ""},
        Answer{"ShortHelp", {"-h"}, 0, "Aufruf: korvian", ""},
        Answer{"Version", {"--version"}, 0, "KORVIAN 2.", ""},
        Answer{
            "UnknownOption", {"--bogus"}, 2, "", "korvian: unbekannte Option --bogus" + kSeeHelp},
        Answer{"MissingArgument",
               {"loop", "-d"},
               2,
               "",
               "korvian: zur Option -d fehlt das Argument" + kSeeHelp},
        Answer{"SecondLine",
               {"sim", "loop"},
               2,
               "",
               "korvian: nur eine Leitung: \"loop\" ist zu viel" + kSeeHelp},
        Answer{"MissingFolder",
               {"-d", "nowhere", "sim"},
               1,
               "",
               "korvian: Stationsordner \"nowhere\": gibt es nicht\n"},
        Answer{"UnknownCharset",
               {"--charset", "koi8-r", "sim"},
               2,
               "",
               "korvian: --charset: \"koi8-r\" ist kein Zeichensatz (cp437, utf-8, latin-1)" +
                   kSeeHelp},
        Answer{"NoTerminal", {}, 1, "", kNoTerminal},
        Answer{"NoTerminalWithALine", {"sim"}, 1, "", kNoTerminal}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineE2e, TheSimulatorToolAnswersHelpAndTheSameVersion) {
  const std::filesystem::path dir = support::MakeTempFolder("korvian-cl");
  const support::CommandResult help = support::RunCommand({KORVIAN_TNC_BINARY, "--help"}, dir);
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("usage: korvian-tnc", 0), 0u) << help.out;
  const support::CommandResult tool = support::RunCommand({KORVIAN_TNC_BINARY, "-V"}, dir);
  const support::CommandResult program = support::RunCommand({KORVIAN_BINARY, "-V"}, dir);
  EXPECT_EQ(tool.exitCode, 0);
  ASSERT_EQ(program.out.rfind("KORVIAN ", 0), 0u);
  EXPECT_EQ(tool.out, "korvian-tnc " + program.out.substr(8));
  std::filesystem::remove_all(dir);
}

// The station folder's map sends COM1 nowhere; the command line's relative LINE (a link to
// the test's TNC pty in the start folder) backs it instead.
TEST(CommandLineE2e, ALineFromTheStartFolderBacksThePortOfAnotherStationFolder) {
  const std::filesystem::path start = support::MakeTempFolder("korvian-cl");
  const std::filesystem::path station = start / "station";
  std::filesystem::create_directory(station);
  std::ofstream(station / "KORVIAN.PRT") << "COM1 /nonexistent/ttyUSB9\n";
  support::PtyPeer tnc;
  ASSERT_TRUE(tnc.Open());
  std::filesystem::create_symlink(tnc.SlavePath(), start / "tnc");

  support::PtyProgram program;
  support::PtyOptions options;
  options.binary = KORVIAN_BINARY;
  options.args = {"-d", "station", "tnc"};
  options.workDir = start.string();
  ASSERT_TRUE(program.Start(options)) << program.Error();
  ASSERT_TRUE(program.WaitForText("KORVIAN", kTimeoutMs)) << program.Screen().Dump();
  program.Send(" ");
  EXPECT_TRUE(tnc.WaitForReceived("DAY", kTimeoutMs)) << tnc.Received();
  program.Send("\x1bx");
  int exitCode = -1;
  ASSERT_TRUE(program.WaitForExit(kTimeoutMs, exitCode));
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(std::filesystem::exists(station / "KORVIAN.DEF"));
  EXPECT_FALSE(std::filesystem::exists(start / "KORVIAN.DEF"));
  std::filesystem::remove_all(start);
}

}  // namespace
