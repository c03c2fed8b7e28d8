#pragma once
// One tick of the install timer: wait for the application to end before the first step, then
// one install step per tick with the bar at the share of steps already started.

#include <functional>

namespace installer {

inline constexpr int kInstallStepCount = 5;

struct TInstallTick {
  bool waiting = false;  // the application still runs before step 1: show the waiting text only
  int progress = 0;      // bar value, 0 to 100
  bool finish = false;   // stop the timer and show the result page
  int step = 0;          // the install step to run in this tick (6 runs nothing)
};

// Advances stepIndex (the last step started, 0 before the first). appIsRunning is asked only
// while stepIndex is 0; hasError is whether InstallError holds a code.
TInstallTick InstallTick(int& stepIndex, const std::function<bool()>& appIsRunning, bool hasError);

}  // namespace installer
