// The command line's line settings in the program's letters: each one given replaces the
// setting, in the letters ALT-P takes; those not given keep what the settings file said.
#include "config/run_line_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "core/settings.h"
#include "platform/run_line_settings.h"

namespace {

struct Case {
  const char* name;
  pc::RunLineSettings given;
  char parity;
  char handshake;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

pc::RunLineSettings Given(pc::LineParity parity, pc::LineFlow flow) {
  pc::RunLineSettings given;
  given.parity = parity;
  given.flow = flow;
  return given;
}

class RunLineSettingsTest : public ::testing::TestWithParam<Case> {
 protected:
  // Settings as a settings file left them, a value in each line field that no call gives.
  void SetUp() override {
    core::SetDefaults();
    core::Settings.Baud = 4800;
    core::Settings.DataBits = 7;
    core::Settings.Parity = 'u';
    core::Settings.StopBits = 2;
    core::Settings.Handshake = 'X';
  }
  void TearDown() override {
    pc::SetLineSettingsForRun({});
    core::SetDefaults();
  }
};

TEST_P(RunLineSettingsTest, TakesWhatWasGivenInTheProgramsLetters) {
  pc::SetLineSettingsForRun(GetParam().given);
  config::TakeRunLineSettings();
  EXPECT_EQ(core::Settings.Parity, GetParam().parity);
  EXPECT_EQ(core::Settings.Handshake, GetParam().handshake);
  EXPECT_EQ(core::Settings.Baud, 4800) << "not given";
  EXPECT_EQ(core::Settings.DataBits, 7);
  EXPECT_EQ(core::Settings.StopBits, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, RunLineSettingsTest,
    ::testing::Values(Case{"NoneGiven", {}, 'u', 'X'},
                      Case{"NoParityNoHandshake", Given(pc::LineParity::kNone, pc::LineFlow::kNone),
                           'K', 'K'},
                      Case{"EvenSoft", Given(pc::LineParity::kEven, pc::LineFlow::kSoft), 'G', 'S'},
                      Case{"OddHard", Given(pc::LineParity::kOdd, pc::LineFlow::kHard), 'U', 'H'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RunLineSettingsTest, TheNumbersReplaceTheFilesEvenAtTheEndsOfTheirRanges) {
  for (const uint16_t baud : {0, 65535}) {
    pc::RunLineSettings given;
    given.baud = baud;
    given.dataBits = 8;
    given.stopBits = 1;
    pc::SetLineSettingsForRun(given);
    config::TakeRunLineSettings();
    EXPECT_EQ(core::Settings.Baud, baud);
    EXPECT_EQ(core::Settings.DataBits, 8);
    EXPECT_EQ(core::Settings.StopBits, 1);
    EXPECT_EQ(core::Settings.Parity, 'u') << "not given";
  }
}

TEST_F(RunLineSettingsTest, TheCallReplacesTheFilesAndTheLineSettingsStay) {
  core::Settings.MyCall = "DL0OLD";
  pc::RunLineSettings given;
  given.call = "DL1ABC-5";
  pc::SetLineSettingsForRun(given);
  config::TakeRunLineSettings();
  EXPECT_EQ(core::Settings.MyCall, "DL1ABC-5");
  EXPECT_EQ(core::Settings.Baud, 4800) << "not given";
  core::Settings.MyCall = "DL0OLD";
  pc::SetLineSettingsForRun({});
  config::TakeRunLineSettings();
  EXPECT_EQ(core::Settings.MyCall, "DL0OLD") << "no call given: the file's stays";
}

}  // namespace
