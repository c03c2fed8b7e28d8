#include "setup/logic/StepTicks.h"

#include <cmath>

namespace setup {

TStepTick StepTick(int& stepIndex, int stepCount, const std::function<bool()>& appIsRunning, bool hasError) {
  TStepTick tick;
  if (stepIndex == 0 && appIsRunning && appIsRunning()) {
    tick.waiting = true;
    return tick;
  }
  tick.progress = static_cast<int>(std::lround(static_cast<double>(stepIndex) / stepCount * 100.0));
  ++stepIndex;
  tick.finish = stepIndex > stepCount || hasError;
  // The step runs in every case: a failed step's successor still runs, the last one still checks.
  tick.step = stepIndex;
  return tick;
}

double ProgressWithinStep(int step, int stepCount, double done) {
  if (stepCount <= 0 || step < 1) return 0;
  const double within = done < 0 ? 0 : (done > 1 ? 1 : done);
  return (static_cast<double>(step - 1) + within) / stepCount * 100.0;
}

}  // namespace setup
