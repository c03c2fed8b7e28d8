#pragma once
// The uninstaller's command-line switches (portable: read through tvr::HasParameter).

#include <string_view>

#include "setup/logic/SwitchNames.h"

namespace uninstaller {

// The uninstaller's own switch (those both programs read: setup/logic/SwitchNames.h).
inline constexpr std::u16string_view kKeepAppDataSwitch = u"keep-app-data";

enum class UninstallMode {
  Window,  // no --start or --silent: the window opens on its first page
  Normal,  // --start: the window opens on the uninstall page
  Silent,  // --silent (wins over --start): the steps run without a window
};

struct TUninstallRun;

// Sets run's AutoDelete and CloseAfterFinish when their switches are given (never clears them)
// and its AppInfo.RemoveProgramData to whether --keep-app-data is absent; returns the mode.
UninstallMode ApplyUninstallSwitches(TUninstallRun& run);

}  // namespace uninstaller
