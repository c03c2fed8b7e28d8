#pragma once
// Shared set-up of the installer's host tests: no environment, no shell folders, and the
// install directory reference on AppInfo.InstallPath.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "installer/logic/AppInfo.h"
#include "setup/logic/InstallerShared.h"
#include "system/PathTemplates.h"

namespace install_test {

inline void UseEmptySystem() {
  tvr::PathSources sources;
  sources.environment = [](std::u16string_view) -> std::optional<std::u16string> { return std::nullopt; };
  sources.shellFolders = [](bool) { return std::vector<std::pair<std::u16string, std::u16string>>{}; };
  tvr::SetPathSources(sources);
  installer::AppInfo = {};
  setup::SetInstallDirectoryRef(&installer::AppInfo.InstallPath);
}

inline void RestoreSystem() {
  tvr::ResetPathSources();
  setup::SetInstallDirectoryRef(nullptr);
  installer::AppInfo = {};
}

}  // namespace install_test
