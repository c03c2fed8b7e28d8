#include "installer/TempFolder.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <stdexcept>

#include "installer/logic/AppInfo.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/PathTemplates.h"
#include "system/ProcessExit.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

std::u16string NewGuidText() {
  GUID g;
  if (FAILED(::CoCreateGuid(&g))) throw std::runtime_error("Cannot create a GUID for the temporary folder");
  char text[40];
  std::snprintf(text, sizeof(text), "%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                static_cast<unsigned long>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
                g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
  return tvr::Utf8ToUtf16(text);
}

void CreateFolders(const std::u16string& folder) {
  std::u16string path;
  for (const auto& part : tvr::Split(tvr::ExcludeTrailingPathDelimiter(folder), u'\\')) {
    path += part;
    if (!path.empty() && path.back() != u':' && !tvr::DirectoryExists(path)) {
      if (!::CreateDirectoryW(tvr::W(path), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        throw std::runtime_error("Cannot create the temporary folder " + tvr::Utf16ToUtf8(folder));
      }
    }
    path += u'\\';
  }
}

}  // namespace

void CreateTempFolder() {
  AdditionalOptions.clear();
  TempFolder = tvr::IncludeTrailingPathDelimiter(tvr::ExpandPathVariables(u"%TEMP%")) + std::u16string(InstallerTempRoot) +
               NewGuidText() + u"\\";
  CreateFolders(TempFolder);
  SetInstallDirectoryRef(&AppInfo.InstallPath);
  tvr::AddFinaliser([] {
    AdditionalOptions.clear();
    if (!TempFolder.empty() && tvr::DirectoryExists(TempFolder)) {
      tvr::RemoveFolderTree(TempFolder);
      // The installers' shared root goes too once no other run uses it (a removal of an empty
      // folder only).
      const std::u16string root = tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(TempFolder));
      if (::RemoveDirectoryW(tvr::W(root))) ::RemoveDirectoryW(tvr::W(tvr::ExtractFileDir(root)));
    }
    TempFolder.clear();
  });
}

}  // namespace installer
