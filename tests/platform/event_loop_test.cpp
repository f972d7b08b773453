// The machine's wait: with nothing due it sleeps until a timer that something asked for,
// on the virtual clock by moving time straight there; a test's idle hook still sees time
// move in small steps, since the world it plays may act at any moment.
#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "support/machine_test.h"

namespace {

using EventLoopTest = support::FreshMachineTest;

TEST_F(EventLoopTest, AnIdleLookAtTheKeyboardMovesVirtualTimeToEachRequestedTimerInTurn) {
  pc::WakeAt(7000000);
  pc::WakeAt(2000000);
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_EQ(pc::NowUs(), 2000000u);
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_EQ(pc::NowUs(), 7000000u);
  // Each request is served once; with none left, time moves by a small step.
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_LT(pc::NowUs(), 7100000u);
  EXPECT_GT(pc::NowUs(), 7000000u);
}

TEST_F(EventLoopTest, ADelayEndsAtItsOwnTimeWhateverTimerWasAskedForLater) {
  pc::WakeAt(5000000);
  pc::Delay(1000);
  EXPECT_EQ(pc::NowUs(), 1000000u);
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_EQ(pc::NowUs(), 5000000u);
}

TEST_F(EventLoopTest, AnIdleHookSeesTimeMoveInSmallStepsTowardsARequestedTimer) {
  int calls = 0;
  pc::SetIdleHook([&calls] { ++calls; });
  pc::WakeAt(5000000);
  while (pc::NowUs() < 5000000) pc::KeyPressed();
  EXPECT_EQ(pc::NowUs(), 5000000u);
  EXPECT_GE(calls, 1000);
}

TEST_F(EventLoopTest, OnTheRealClockAWaitWithNothingDueSleepsUntilTheRequestedTimer) {
  pc::UseVirtualClock(false);
  pc::ResetMachine();
  const auto start = std::chrono::steady_clock::now();
  pc::WakeAt(pc::NowUs() + 30000);
  EXPECT_FALSE(pc::KeyPressed());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
}

TEST_F(EventLoopTest, OnTheRealClockAnIdleHookIsCalledAgainThoughNothingElseHappens) {
  pc::UseVirtualClock(false);
  pc::ResetMachine();
  int calls = 0;
  pc::SetIdleHook([&calls] { ++calls; });
  while (calls < 3) pc::KeyPressed();  // would sleep for ever if the hook were not served
  EXPECT_GE(calls, 3);
}

}  // namespace
