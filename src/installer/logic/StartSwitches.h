#pragma once
// The decisions of the installer's command line that need no platform: which mode the run
// takes, which settings the switches change, and whether the run must end or restart.

#include <functional>
#include <string>

namespace installer {

enum class RunMode { Window, Normal, Silent };

enum class SwitchVerdict {
  Continue,            // go on with the run in `mode`
  InvalidInstallPath,  // the folder that would hold --installpath does not exist
  RestartElevated,     // an all-users install without administrator rights
};

struct SwitchResult {
  RunMode mode = RunMode::Window;
  SwitchVerdict verdict = SwitchVerdict::Continue;
};

struct SwitchContext {
  bool previousInstallExists = false;
  std::function<bool(const std::u16string& folder)> directoryExists;
  std::function<void(const std::u16string& line)> consoleLog;
};

// Reads the switches into AppInfo, FinishAction and AutoDelete; logs as the run goes.
SwitchResult ApplyStartSwitches(const SwitchContext& context);

}  // namespace installer
