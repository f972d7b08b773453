// A received stream does not shut out the keyboard: the bell of a ringing line plays on
// through the speaker while the loop goes on, a bell sounds at most about once a second,
// and the loop's drain of the ring lets the next key come within its time budget.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/program_fixture.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/speaker.h"

namespace app {
namespace {

class BellStreamTest : public ProgramTest {
 protected:
  // ALT-N, noting when it is pressed and when the bell has gone off.
  void TimedAltN() {
    Steps()
        .Do([this] { pressedUs_ = pc::NowUs(); }, "note")
        .Alt('n')
        .WaitUntil(
            [this] {
              if (core::BellOn) return false;
              tookEffectUs_ = pc::NowUs();
              return true;
            },
            "bell off");
  }
  uint64_t TookUs() const { return tookEffectUs_ - pressedUs_; }

  uint64_t pressedUs_ = 0;
  uint64_t tookEffectUs_ = 0;
};

constexpr uint8_t kF1 = 59;
constexpr int kLines = 150;           // a ringing line every 10 ms for 1.5 s
constexpr int kAltNAfterLines = 120;  // ALT-N 1.2 s into the stream

size_t BellsSounded() {
  const auto& tones = pc::SpeakerLog();
  return static_cast<size_t>(std::count_if(tones.begin(), tones.end(),
                                           [](const pc::ToneRecord& t) { return t.hz == 1200; }) /
                             8);
}

TEST_F(BellStreamTest, AKeyCommandTakesEffectAtOnceAndTheBellRingsOnceASecond) {
  Steps()
      .Extended(kF1)
      .WaitSent(kStartBytes + kXoff + kXon)
      .Do([] { pc::ClearSpeakerLog(); }, "quiet");
  for (int line = 0; line < kLines; ++line) {
    if (line == kAltNAfterLines) {
      TimedAltN();
    }
    Steps().TncSends("ring\a\r\n").WaitMs(10);
  }
  EXPECT_EQ(RunToQuit(), 0);

  EXPECT_LT(TookUs(), 100000u) << "ALT-N waited for the bells";
  EXPECT_EQ(BellsSounded(), 2u) << "at the start of the stream and a second later";
  for (const pc::ToneRecord& tone : pc::SpeakerLog()) EXPECT_EQ(tone.endUs - tone.startUs, 20000u);
}

TEST_F(BellStreamTest, AKeyCommandTakesItsTurnBetweenRemoteRequestsThatKeepComing) {
  // Every request sends the help file, which takes over a second, and more requests come
  // meanwhile: the drain ends after what waited when it began, so ALT-N comes next.
  WriteFile("KORVIAN.HLP", "");  // an empty file: the transfer leaves the ring alone
  Steps().Extended(kF1).WaitSent(kStartBytes + kXoff + kXon);
  for (int request = 0; request < 40; ++request) {
    if (request == 5) {
      TimedAltN();
    }
    Steps().TncSends("/$H\r").WaitMs(100);
  }
  EXPECT_EQ(RunToQuit(), 0);
  EXPECT_LT(TookUs(), 1500000u) << "at most one transfer before ALT-N";
}

}  // namespace
}  // namespace app
