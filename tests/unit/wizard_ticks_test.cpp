// The install timer's ticks: waiting for the application, one step per tick, the bar, the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer/logic/InstallTicks.h"

using namespace installer;

namespace {

struct TickRun {
  std::vector<int> bars;   // bar value of each tick that was not a waiting tick
  std::vector<int> steps;  // steps called, in order
  int waitingTicks = 0;
  int finishedAtTick = 0;  // 1-based tick that finished; 0 when none did
  int finishedBar = -1;
};

// Runs ticks like the window does until one finishes; a step in failingSteps stores a code.
TickRun Simulate(int runningTicks, std::vector<int> failingSteps, int maxTicks = 20) {
  TickRun run;
  int stepIndex = 0;
  int asked = 0;
  std::u16string error;
  for (int tick = 1; tick <= maxTicks; ++tick) {
    const TInstallTick t = InstallTick(stepIndex, [&] { return asked++ < runningTicks; }, !error.empty());
    if (t.waiting) {
      ++run.waitingTicks;
      continue;
    }
    run.bars.push_back(t.progress);
    run.steps.push_back(t.step);
    if (t.finish) {
      run.finishedAtTick = tick;
      run.finishedBar = t.progress;
    }
    // The step runs after the finish in the same tick.
    for (int k : failingSteps)
      if (t.step == k && error.empty()) error = u"CODE";
    if (t.finish) break;
  }
  return run;
}

TEST(InstallTicks, FiveStepsThenFinishAtHundred) {
  const TickRun r = Simulate(0, {});
  EXPECT_EQ(r.bars, (std::vector<int>{0, 20, 40, 60, 80, 100}));
  EXPECT_EQ(r.steps, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(r.finishedAtTick, 6);
  EXPECT_EQ(r.waitingTicks, 0);
}

TEST(InstallTicks, FailureInStepKFinishesOnTheNextTick) {
  for (int k = 1; k <= 5; ++k) {
    const TickRun r = Simulate(0, {k});
    if (k < 5) {
      EXPECT_EQ(r.finishedAtTick, k + 1) << k;
      EXPECT_EQ(r.finishedBar, k * 20) << k;
      // The next step is still called (it does nothing once a code is stored).
      EXPECT_EQ(r.steps.back(), k + 1) << k;
    } else {
      // A failing final check is seen by the sixth tick, which ends anyway.
      EXPECT_EQ(r.finishedAtTick, 6);
      EXPECT_EQ(r.finishedBar, 100);
    }
  }
}

TEST(InstallTicks, ErrorBeforeTheFirstTickFinishesAtZero) {
  int stepIndex = 0;
  const TInstallTick t = InstallTick(stepIndex, [] { return false; }, true);
  EXPECT_FALSE(t.waiting);
  EXPECT_TRUE(t.finish);
  EXPECT_EQ(t.progress, 0);
  EXPECT_EQ(t.step, 1);
}

TEST(InstallTicks, WaitsOnlyBeforeTheFirstStep) {
  const TickRun r = Simulate(3, {});
  EXPECT_EQ(r.waitingTicks, 3);
  EXPECT_EQ(r.bars, (std::vector<int>{0, 20, 40, 60, 80, 100}));

  // Once step 1 started, a running application is not looked at again.
  int stepIndex = 1;
  int asked = 0;
  const TInstallTick t = InstallTick(stepIndex, [&] { ++asked; return true; }, false);
  EXPECT_FALSE(t.waiting);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(t.step, 2);
  EXPECT_EQ(t.progress, 20);
}

}  // namespace
