#include "installer/TempFolder.h"

#include <windows.h>
#include <objbase.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

#include "installer/RunMarker.h"
#include "installer/logic/AppInfo.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/FolderHandle_win.h"
#include "system/Handle_win.h"
#include "system/PrivateFolder_win.h"
#include "system/PathTemplates.h"
#include "system/ProcessExit.h"
#include "system/Shell_win.h"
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
  // Works from the left: for C:\Temp\x the part C: is passed over because of its colon, then
  // C:\Temp and C:\Temp\x are each created if missing.
  for (const auto& part : tvr::Split(tvr::ExcludeTrailingPathDelimiter(folder), u'\\')) {
    path += part;
    if (!path.empty() && path.back() != u':' && !tvr::DirectoryExists(path)) {
      // Another run can create a shared parent between the check and this call, so an existing
      // folder counts as success.
      if (!::CreateDirectoryW(tvr::W(path), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
        throw std::runtime_error("Cannot create the temporary folder " + tvr::Utf16ToUtf8(folder));
      }
    }
    path += u'\\';
  }
}

// The private folders of elevated runs: this, then the run's GUID.
constexpr std::u16string_view kPrivatePrefix = u"tavs-installer-";

std::u16string TempRoot() {
  return tvr::IncludeTrailingPathDelimiter(tvr::ExpandPathVariables(u"%TEMP%")) +
         std::u16string(setup::InstallerTempRoot);
}

// The 8-4-4-4-12 lower-case form of NewGuidText.
bool IsGuidText(const std::u16string& name) {
  // 32 hexadecimal digits and 4 hyphens.
  if (name.size() != 36) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char16_t c = name[i];
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  }
  return true;
}

}  // namespace

void CreateTempFolder() {
  AdditionalOptions.clear();
  const std::u16string guid = NewGuidText();
  // Marked before it exists: another run must never take a folder in the making for a dead one.
  HoldRunMarker(guid);
  if (tvr::IsAdministrator()) {
    // A folder only administrators can change, not one in the user's temporary folder.
    std::u16string path;
    tvr::CreatePrivateFolder(kPrivatePrefix, path, guid);
    TempFolder = path + u"\\";
  } else {
    TempFolder = TempRoot() + guid + u"\\";
    CreateFolders(TempFolder);
  }
  setup::SetInstallDirectoryRef(&AppInfo.InstallPath);
  tvr::AddFinaliser([] {
    AdditionalOptions.clear();
    if (!TempFolder.empty()) {
      tvr::RemoveFolderTree(TempFolder);
      // The installers' shared root goes too once no other run uses it (empty folders only).
      const std::u16string root = tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(TempFolder));
      if (root + u"\\" == TempRoot() && tvr::RemoveEmptyFolder(root)) tvr::RemoveEmptyFolder(tvr::ExtractFileDir(root));
    }
    TempFolder.clear();
  });
}

void RemoveDeadTempFolders() {
  const auto dead = [](std::u16string_view name) {
    return IsGuidText(std::u16string(name)) && !RunMarkerHeld(std::u16string(name));
  };
  if (!tvr::IsAdministrator()) {
    tvr::RemoveChosenFolders(TempRoot(), [&](const tvr::TFolderEntry& entry, const tvr::TFolderHandle&) {
      return tvr::IncludeTrailingPathDelimiter(TempRoot() + entry.name) != TempFolder && dead(entry.name);
    });
    return;
  }
  // Among the system's temporary folders another user's may bear our names: only a folder whose
  // owner and access list are those this run's own private folder got is one of ours.
  tvr::TFolderHandle::TOpen opened;
  const tvr::TFolderHandle own = tvr::TFolderHandle::Open(TempFolder, opened);
  const std::u16string ours = own ? tvr::DescriptorText(own.get()) : std::u16string();
  if (ours.empty()) return;
  const std::u16string prefix(kPrivatePrefix);
  tvr::RemoveChosenFolders(tvr::PrivateFolderRoot(), [&](const tvr::TFolderEntry& entry, const tvr::TFolderHandle& folder) {
    return tvr::StartsWith(entry.name, prefix) && entry.name.size() > prefix.size() &&
           tvr::IncludeTrailingPathDelimiter(tvr::PrivateFolderRoot() + u"\\" + entry.name) != TempFolder &&
           dead(std::u16string_view(entry.name).substr(prefix.size())) && tvr::DescriptorText(folder.get()) == ours;
  });
}

}  // namespace installer
