#pragma once
// One tick of a wizard's step timer (installer and uninstaller alike): wait for the application
// to end before the first step, then one step per tick with the bar at the share of steps
// already started.

#include <functional>

namespace setup {

inline constexpr int kInstallStepCount = 5;

struct TStepTick {
  bool waiting = false;  // the application still runs before step 1: show the waiting text only
  int progress = 0;      // bar value, 0 to 100
  bool finish = false;   // stop the timer and show the result page
  int step = 0;          // the step to run in this tick (stepCount + 1 runs nothing)
};

// Advances stepIndex (the last step started, 0 before the first) of a run of stepCount steps.
// appIsRunning is asked only while stepIndex is 0; hasError is whether an error code is stored.
TStepTick StepTick(int& stepIndex, int stepCount, const std::function<bool()>& appIsRunning, bool hasError);

// The bar value while step (1 to stepCount) is done to the fraction done (0 to 1): between the
// value its tick showed and the next step's.
double ProgressWithinStep(int step, int stepCount, double done);

}  // namespace setup
