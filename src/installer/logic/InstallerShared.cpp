#include "installer/logic/InstallerShared.h"

#include "system/PathTemplates.h"
#include "system/Text.h"

namespace installer {
namespace {
const std::u16string* g_installDirectory = nullptr;
}

void SetInstallDirectoryRef(const std::u16string* installDirectory) { g_installDirectory = installDirectory; }

std::u16string ExpandInstallPath(std::u16string_view templ) {
  std::u16string result(templ);
  if (g_installDirectory != nullptr) {
    const std::u16string dir = tvr::IncludeTrailingPathDelimiter(*g_installDirectory);
    result = tvr::ReplaceFirstNoCase(result, u"%installdir%\\", dir);
    result = tvr::ReplaceFirstNoCase(result, u"%installdir%", dir);
  }
  return tvr::ExpandPathVariables(result);
}

}  // namespace installer
