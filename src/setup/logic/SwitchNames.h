#pragma once
// The switches both programs read, by name without the leading "--" (as tvr::HasParameter takes
// them). The installer's own are in installer/logic/StartSwitches.h, the uninstaller's in
// uninstaller/logic/Switches.h; those of a restart or a temporary copy beside what reads them
// (setup/Relaunch.h, setup/CloseApplications.h, setup/RunLog.h, localization/LanguageStartup.h).

#include <string>
#include <string_view>

namespace setup {

inline constexpr std::u16string_view kHelpSwitch = u"help";
inline constexpr std::u16string_view kStartSwitch = u"start";    // the window, on its working page
inline constexpr std::u16string_view kSilentSwitch = u"silent";  // no window
inline constexpr std::u16string_view kDryRunSwitch = u"dry-run";
inline constexpr std::u16string_view kForceSwitch = u"force";
inline constexpr std::u16string_view kAllUserSwitch = u"alluser";
inline constexpr std::u16string_view kAutoDeleteSwitch = u"auto-delete";
inline constexpr std::u16string_view kAutoDeleteShortSwitch = u"ad";  // short for --auto-delete
inline constexpr std::u16string_view kAutoCloseSwitch = u"auto-close";
// Another spelling of --auto-close.
inline constexpr std::u16string_view kCloseAfterFinishSwitch = u"closeafterfinish";

// The switch as written on a command line: "--" and the name.
inline std::u16string SwitchArgument(std::u16string_view name) { return u"--" + std::u16string(name); }

}  // namespace setup
