// The step timer's ticks for both wizards (five install steps, four uninstall steps): waiting for
// the application, one step per tick, the bar, the end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/logic/StepTicks.h"

using namespace setup;

namespace {

struct TickRun {
  std::vector<int> bars;   // bar value of each tick that was not a waiting tick
  std::vector<int> steps;  // steps called, in order
  int waitingTicks = 0;
  int finishedAtTick = 0;  // 1-based tick that finished; 0 when none did
  int finishedBar = -1;
};

// Runs ticks like the windows do until one finishes; a step in failingSteps stores a code.
TickRun Simulate(int stepCount, int runningTicks, std::vector<int> failingSteps, int maxTicks = 20) {
  TickRun run;
  int stepIndex = 0;
  int asked = 0;
  std::u16string error;
  for (int tick = 1; tick <= maxTicks; ++tick) {
    const TStepTick t = StepTick(stepIndex, stepCount, [&] { return asked++ < runningTicks; }, !error.empty());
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

struct Wizard {
  const char* name;
  int stepCount;
  std::vector<int> bars;  // the bar over a clean run, one value per working tick
};

class StepTicks : public ::testing::TestWithParam<Wizard> {};

INSTANTIATE_TEST_SUITE_P(BothWizards, StepTicks,
                         ::testing::Values(Wizard{"Installer", 5, {0, 20, 40, 60, 80, 100}},
                                           Wizard{"Uninstaller", 4, {0, 25, 50, 75, 100}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(StepTicks, EveryStepThenFinishAtHundred) {
  const Wizard& w = GetParam();
  const TickRun r = Simulate(w.stepCount, 0, {});
  EXPECT_EQ(r.bars, w.bars);
  std::vector<int> steps;
  for (int s = 1; s <= w.stepCount + 1; ++s) steps.push_back(s);
  EXPECT_EQ(r.steps, steps);
  EXPECT_EQ(r.finishedAtTick, w.stepCount + 1);
  EXPECT_EQ(r.waitingTicks, 0);
}

TEST_P(StepTicks, FailureInStepKFinishesOnTheNextTickAndStillRunsStepKPlusOne) {
  const Wizard& w = GetParam();
  for (int k = 1; k <= w.stepCount; ++k) {
    const TickRun r = Simulate(w.stepCount, 0, {k});
    if (k < w.stepCount) {
      EXPECT_EQ(r.finishedAtTick, k + 1) << k;
      EXPECT_EQ(r.finishedBar, w.bars[k]) << k;
      EXPECT_EQ(r.steps.back(), k + 1) << k;
    } else {
      // A failing last step is seen by the tick after it, which ends anyway.
      EXPECT_EQ(r.finishedAtTick, w.stepCount + 1);
      EXPECT_EQ(r.finishedBar, 100);
    }
  }
}

TEST_P(StepTicks, ErrorBeforeTheFirstTickFinishesAtZero) {
  int stepIndex = 0;
  const TStepTick t = StepTick(stepIndex, GetParam().stepCount, [] { return false; }, true);
  EXPECT_FALSE(t.waiting);
  EXPECT_TRUE(t.finish);
  EXPECT_EQ(t.progress, 0);
  EXPECT_EQ(t.step, 1);
}

TEST_P(StepTicks, WaitsOnlyBeforeTheFirstStep) {
  const Wizard& w = GetParam();
  const TickRun r = Simulate(w.stepCount, 3, {});
  EXPECT_EQ(r.waitingTicks, 3);
  EXPECT_EQ(r.bars, w.bars);

  // Once step 1 started, a running application is not looked at again.
  int stepIndex = 1;
  int asked = 0;
  const TStepTick t = StepTick(stepIndex, w.stepCount, [&] { ++asked; return true; }, false);
  EXPECT_FALSE(t.waiting);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(t.step, 2);
  EXPECT_EQ(t.progress, w.bars[1]);
}

}  // namespace

// A long step moves the bar between its own mark and the next one, never past either.
TEST(StepProgress, StaysBetweenTheMarksOfItsStep) {
  EXPECT_DOUBLE_EQ(setup::ProgressWithinStep(3, 5, 0), 40);
  EXPECT_DOUBLE_EQ(setup::ProgressWithinStep(3, 5, 0.5), 50);
  EXPECT_DOUBLE_EQ(setup::ProgressWithinStep(3, 5, 1), 60);
  EXPECT_DOUBLE_EQ(setup::ProgressWithinStep(3, 5, 1.7), 60);
  EXPECT_DOUBLE_EQ(setup::ProgressWithinStep(3, 5, -1), 40);
  EXPECT_DOUBLE_EQ(setup::ProgressWithinStep(1, 4, 0.5), 12.5);
  EXPECT_DOUBLE_EQ(setup::ProgressWithinStep(0, 5, 0.5), 0);
}
