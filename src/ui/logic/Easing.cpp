#include "ui/logic/Easing.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vexa {

namespace {
constexpr double Pi = 3.14159265358979323846;
double Sign(double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); }
}  // namespace

double Ease(FXAnimationKind kind, double t, double d) {
  t = std::clamp(t, 0.0, 1.0);
  switch (kind) {
    case FXAnimationKind::Linear:
      return t * d;
    case FXAnimationKind::Exponential:
      return Sign(d) * (std::pow(std::fabs(d) + 1, t) - 1);
    case FXAnimationKind::ReverseExpo:
      return d - Sign(d) * (std::pow(std::fabs(d) + 1, 1 - t) - 1);
    case FXAnimationKind::Random: {
      if (t <= 0) return 0;
      if (t >= 1) return d;
      static thread_local std::minstd_rand rng{12345};
      return d * std::uniform_real_distribution<double>(0.0, 1.0)(rng);
    }
    case FXAnimationKind::Spring:
      // A damped overshoot that settles on the target.
      if (t >= 1) return d;
      return d * (1 - std::cos(t * 4.5 * Pi) * std::exp(-6 * t));
    case FXAnimationKind::Sinus:
      return d * std::sin(t * Pi / 2);
    case FXAnimationKind::SinusArc:
      return d * (1 - std::cos(t * Pi)) / 2;
    case FXAnimationKind::Wobbly:
      return d * (t + std::sin(t * 6 * Pi) * (1 - t) * 0.15);
    case FXAnimationKind::Pulse:
      return d * std::sin(t * Pi);
  }
  return t * d;
}

AnimationTiming ComputeAnimationTiming(double durationSeconds, int stepCount) {
  AnimationTiming timing;
  if (durationSeconds <= 0) {
    timing.steps = stepCount > 1 ? stepCount : 2;
    timing.stepMs = 1;
    return timing;
  }
  if (stepCount > 0) {
    timing.steps = std::max(2, stepCount);
    timing.stepMs = std::max(1, static_cast<int>(std::lround(durationSeconds * 1000 / timing.steps)));
    return timing;
  }
  timing.steps = std::max(2, static_cast<int>(std::lround(durationSeconds * 100)));
  timing.stepMs = 10;
  return timing;
}

int AnimationStepValue(FXAnimationKind kind, int start, int end, int step, int steps) {
  const double d = static_cast<double>(end) - start;
  const double t = steps > 1 ? static_cast<double>(step) / (steps - 1) : 1.0;
  return start + static_cast<int>(std::trunc(Ease(kind, t, d)));
}

std::vector<int> AnimationValues(FXAnimationKind kind, int start, int end, int steps) {
  std::vector<int> values;
  values.reserve(static_cast<size_t>(std::max(steps, 0)));
  for (int s = 0; s < steps; ++s) values.push_back(AnimationStepValue(kind, start, end, s, steps));
  return values;
}

NextStep NextAnimationStep(int step, int steps, int stepMs, int elapsedMs, bool latencyAdjustments) {
  NextStep next{step + 1, stepMs};
  if (!latencyAdjustments) return next;
  next.sleepMs = std::max(0, stepMs - elapsedMs);
  if (stepMs > 0 && elapsedMs >= 2 * stepMs) {
    // The steps that should have run meanwhile are dropped, but the last step always runs.
    const int late = elapsedMs / stepMs;
    const int target = std::min(step + late, steps - 2);
    next.step = std::max(step + 1, target);
  }
  return next;
}

double ProgressGlideValue(double from, double to, int step) {
  if (step >= ProgressGlideSteps) return to;
  return from + (to - from) * step / ProgressGlideSteps;
}

bool ProgressAcceptsValue(double current, double value) {
  return value >= 0 && value <= 100 && value != current;
}

}  // namespace vexa
