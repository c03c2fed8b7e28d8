#include "installer/logic/InstallTicks.h"

#include <cmath>

namespace installer {

TInstallTick InstallTick(int& stepIndex, const std::function<bool()>& appIsRunning, bool hasError) {
  TInstallTick tick;
  if (stepIndex == 0 && appIsRunning && appIsRunning()) {
    tick.waiting = true;
    return tick;
  }
  tick.progress = static_cast<int>(std::lround(static_cast<double>(stepIndex) / kInstallStepCount * 100.0));
  ++stepIndex;
  tick.finish = stepIndex > kInstallStepCount || hasError;
  // The step runs in every case: steps 1 to 4 do nothing once a code is stored, step 5 still checks.
  tick.step = stepIndex;
  return tick;
}

}  // namespace installer
