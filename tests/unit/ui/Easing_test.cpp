#include <gtest/gtest.h>

#include <cstdlib>

#include "ui/logic/Easing.h"
#include "ui/logic/TextLines.h"

using namespace vexa;

namespace {

TEST(Easing, PageSlideOf523PxIn25Steps) {
  const AnimationTiming timing = ComputeAnimationTiming(0.25, 0);
  EXPECT_EQ(timing.steps, 25);
  EXPECT_EQ(timing.stepMs, 10);
  const auto v = AnimationValues(FXAnimationKind::ReverseExpo, 523, 0, timing.steps);
  ASSERT_EQ(v.size(), 25u);
  EXPECT_EQ(v.front(), 523);
  EXPECT_EQ(v.back(), 0);
  // Fast start, slow end: the first move is the biggest, later moves never grow beyond the
  // truncation of one pixel, and the page never moves backwards.
  const int first = v[0] - v[1];
  EXPECT_GT(first, 100);
  for (size_t s = 1; s + 1 < v.size(); ++s) {
    EXPECT_LT(v[s] - v[s + 1], first) << s;
    EXPECT_LE(v[s] - v[s + 1], v[s - 1] - v[s] + 1) << s;
    EXPECT_GE(v[s], v[s + 1]) << s;
  }
  // Half of the way is covered within the first three steps.
  EXPECT_LT(v[3], 523 / 2);
}

TEST(Easing, EndpointsOfEveryKind) {
  for (auto kind : {FXAnimationKind::Linear, FXAnimationKind::Exponential, FXAnimationKind::ReverseExpo,
                    FXAnimationKind::Random, FXAnimationKind::Spring, FXAnimationKind::Sinus,
                    FXAnimationKind::SinusArc, FXAnimationKind::Wobbly}) {
    for (double d : {-523.0, 0.0, 1.0, 300.0}) {
      EXPECT_NEAR(Ease(kind, 0, d), 0, 1e-9) << static_cast<int>(kind) << " " << d;
      EXPECT_NEAR(Ease(kind, 1, d), d, 1e-9) << static_cast<int>(kind) << " " << d;
    }
  }
  EXPECT_NEAR(Ease(FXAnimationKind::Pulse, 1, 100), 0, 1e-9);
  EXPECT_NEAR(Ease(FXAnimationKind::Pulse, 0.5, 100), 100, 1e-9);
  // Exponential is the mirror of ReverseExpo: slow first.
  EXPECT_LT(Ease(FXAnimationKind::Exponential, 0.5, 500), 250);
  EXPECT_GT(Ease(FXAnimationKind::ReverseExpo, 0.5, 500), 250);
  EXPECT_DOUBLE_EQ(Ease(FXAnimationKind::Linear, 0.25, -200), -50);
}

TEST(Easing, StepCounts) {
  struct Case {
    double seconds;
    int stepCount, steps, stepMs;
  };
  for (const Case& c : {Case{0.25, 0, 25, 10}, Case{1.0, 0, 100, 10}, Case{0.004, 0, 2, 10}, Case{0, 0, 2, 1},
                        Case{0.5, 10, 10, 50}}) {
    const AnimationTiming t = ComputeAnimationTiming(c.seconds, c.stepCount);
    EXPECT_EQ(t.steps, c.steps) << c.seconds;
    EXPECT_EQ(t.stepMs, c.stepMs) << c.seconds;
  }
}

TEST(Easing, LatencyAdjustmentShortensSleepsAndSkipsLateSteps) {
  struct Case {
    int step, elapsed;
    bool adjust;
    int next, sleep;
  };
  const Case cases[] = {
      {3, 4, false, 4, 10},    // without adjustment: every step, full sleep
      {3, 50, false, 4, 10},
      {3, 4, true, 4, 6},      // the step's own time comes off the sleep
      {3, 15, true, 4, 0},     // late, but less than two step times: nothing skipped
      {3, 20, true, 5, 0},     // two step times: the step that should have passed is skipped
      {3, 55, true, 8, 0},     // five step times late
      {3, 5000, true, 23, 0},  // never beyond the second-to-last step of 25
      {23, 5000, true, 24, 0}, // and the last step still runs
  };
  for (const Case& c : cases) {
    const NextStep n = NextAnimationStep(c.step, 25, 10, c.elapsed, c.adjust);
    EXPECT_EQ(n.step, c.next) << c.step << "/" << c.elapsed;
    EXPECT_EQ(n.sleepMs, c.sleep) << c.step << "/" << c.elapsed;
  }
}

TEST(ProgressGlide, TwentyFiveLinearStepsEndingOnTheTarget) {
  double previous = 20;
  for (int s = 1; s <= ProgressGlideSteps; ++s) {
    const double v = ProgressGlideValue(20, 40, s);
    EXPECT_NEAR(v - previous, 0.8, 1e-9) << s;
    previous = v;
  }
  EXPECT_EQ(ProgressGlideValue(20, 40, ProgressGlideSteps), 40);
  EXPECT_EQ(ProgressGlideValue(100, 0, ProgressGlideSteps), 0);
  EXPECT_TRUE(ProgressAcceptsValue(0, 100));
  EXPECT_FALSE(ProgressAcceptsValue(40, 40));
  EXPECT_FALSE(ProgressAcceptsValue(40, 100.5));
  EXPECT_FALSE(ProgressAcceptsValue(40, -1));
}

TEST(TextLines, OneTrailingBreakIsDroppedAndLinesSplit) {
  EXPECT_EQ(DropOneTrailingLineBreak(u"a\r\nb\r\n"), u"a\r\nb");
  EXPECT_EQ(DropOneTrailingLineBreak(u"a\n\n"), u"a\n");
  EXPECT_EQ(DropOneTrailingLineBreak(u"a\r"), u"a");
  EXPECT_EQ(DropOneTrailingLineBreak(u"a"), u"a");
  EXPECT_EQ(SplitTextLines(u"a\r\nb\nc\rd"), (std::vector<std::u16string>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(SplitTextLines(u"a\r\n\r\nb"), (std::vector<std::u16string>{u"a", u"", u"b"}));
  EXPECT_EQ(JoinTextLines({u"a", u"", u"b"}), u"a\r\n\r\nb");
}

}  // namespace
