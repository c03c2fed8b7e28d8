#pragma once
// The decisions of the installer's command line that need no platform: which mode the run
// takes, which settings the switches change, and whether the run must end or restart.

#include <functional>
#include <string>
#include <string_view>

#include "setup/logic/SwitchNames.h"

namespace installer {

// The installer's own switches (those both programs read: setup/logic/SwitchNames.h).
inline constexpr std::u16string_view kInstallPathSwitch = u"installpath";
inline constexpr std::u16string_view kUserSwitch = u"user";
inline constexpr std::u16string_view kAutoExecuteSwitch = u"auto-execute";
// Another spelling of --auto-execute.
inline constexpr std::u16string_view kStartAfterFinishSwitch = u"startafterfinish";
inline constexpr std::u16string_view kUninstallSwitch = u"uninstall";
inline constexpr std::u16string_view kVerifySwitch = u"verify";
inline constexpr std::u16string_view kRepairSwitch = u"repair";
inline constexpr std::u16string_view kNoShortcutsSwitch = u"no-shortcuts";
inline constexpr std::u16string_view kNoDesktopShortcutSwitch = u"no-desktop-shortcut";
inline constexpr std::u16string_view kNoStartMenuShortcutSwitch = u"no-startmenu-shortcut";
inline constexpr std::u16string_view kBypassUninstallerSwitch = u"bypass-uninstaller";
inline constexpr std::u16string_view kBypassRegistrySwitch = u"bypass-registry";
// "--option-1 <boolean>" to "--option-3".
inline constexpr std::u16string_view kOptionSwitchPrefix = u"option-";

enum class RunMode { Window, Normal, Silent };

enum class SwitchVerdict {
  Continue,            // go on with the run in `mode`
  InvalidInstallPath,  // --installpath names no folder we may install into (why says what)
  RestartElevated,     // an all-users install without administrator rights
};

struct SwitchResult {
  RunMode mode = RunMode::Window;
  SwitchVerdict verdict = SwitchVerdict::Continue;
  std::u16string why;  // InvalidInstallPath: a console line that says what is wrong
};

struct SwitchContext {
  bool previousInstallExists = false;
  std::function<bool(const std::u16string& folder)> directoryExists;
  std::function<void(const std::u16string& line)> consoleLog;
  // Why a folder may never be installed into (a folder of the system or the user, or above
  // one), or empty text. Not asked when not given.
  std::function<std::u16string(const std::u16string& folder)> whyRefused;
  // The longest path of a file below the install folder (0: no limit).
  size_t longestFile = 0;
  // Folds the letter case of a path as the file system does (ASCII only when not given).
  std::function<std::u16string(std::u16string_view path)> foldCase;
};

// Reads the switches into AppInfo, FinishAction and AutoDelete; logs as the run goes. The
// --installpath value has its %NAME% references expanded, unless the folder whose name holds the
// last of them exists as written ("C:\x\%TEMP%\App" with a folder "C:\x\%TEMP%": then the
// whole value is taken as written), and is recorded in its normal form. An update (a previous
// installation, whose folder AppInfo.InstallPath holds) keeps its folder: a --installpath that names
// another is reported in a console line and not used, --force or not.
SwitchResult ApplyStartSwitches(const SwitchContext& context);

}  // namespace installer
