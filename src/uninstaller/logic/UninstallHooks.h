#pragma once
// The configuration's hooks around the uninstall: empty text means success, any other text
// describes the failure and becomes the suffix of a "CPI_" error code.

#include <string>

namespace uninstaller::config {

inline std::u16string BeforeUninstallHook() { return {}; }
inline std::u16string AfterUninstallHook() { return {}; }

}  // namespace uninstaller::config
