#pragma once
// Easing curves and step timing of the integer animation and the progress glide.

#include <cstdint>
#include <vector>

namespace vexa {

enum class FXAnimationKind : uint8_t { Linear, Exponential, ReverseExpo, Random, Spring, Sinus, SinusArc, Wobbly, Pulse };

// Offset from the start value at progress t (0..1) of a move over distance d.
// Every kind but Pulse (which returns to its start) gives 0 at t = 0 and d at t = 1.
double Ease(FXAnimationKind kind, double t, double d);

struct AnimationTiming {
  int steps = 2;
  int stepMs = 10;
};
// stepCount 0 derives the count from the duration: round(seconds x 100), at least 2, 10 ms apart;
// a zero duration gives 2 steps 1 ms apart.
AnimationTiming ComputeAnimationTiming(double durationSeconds, int stepCount);

// The property value of each step: start + truncate(ease(s / (steps - 1), d)).
int AnimationStepValue(FXAnimationKind kind, int start, int end, int step, int steps);
std::vector<int> AnimationValues(FXAnimationKind kind, int start, int end, int steps);

// What follows a step that took elapsedMs: the next step index and the sleep before it.
struct NextStep {
  int step = 0;
  int sleepMs = 0;
};
NextStep NextAnimationStep(int step, int steps, int stepMs, int elapsedMs, bool latencyAdjustments);

// Progress bar glide: 25 steps 10 ms apart from the shown value to the target, linear.
inline constexpr int ProgressGlideSteps = 25;
inline constexpr int ProgressGlideStepMs = 10;
double ProgressGlideValue(double from, double to, int step);  // step 1..ProgressGlideSteps
// Whether a new value is taken at all: inside 0..100 and different from the current one.
bool ProgressAcceptsValue(double current, double value);

}  // namespace vexa
