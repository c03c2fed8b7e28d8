#include "PathRoom.h"

#include <array>
#include <utility>

#include "setup/logic/InstallManifest.h"
#include "setup/logic/InstallPath.h"
#include "system/PathTemplates.h"
#include "system/ShellFolders.h"
#include "system/Text.h"

namespace tavs::product {
namespace {

// A user name of 20 characters, the longest a Windows account name may be.
constexpr std::u16string_view kProfile = u"C:\\Users\\UUUUUUUUUUUUUUUUUUUU";

const std::array<std::pair<std::u16string_view, std::u16string>, 20>& LongestValues() {
  static const std::array<std::pair<std::u16string_view, std::u16string>, 20> values = {{
      {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
      {u"APPDATA", std::u16string(kProfile) + u"\\AppData\\Roaming"},
      {u"COMMONPROGRAMFILES", u"C:\\Program Files\\Common Files"},
      {u"COMMONPROGRAMFILES(X86)", u"C:\\Program Files (x86)\\Common Files"},
      {u"COMMONPROGRAMW6432", u"C:\\Program Files\\Common Files"},
      {u"HOMEDRIVE", u"C:"},
      {u"HOMEPATH", std::u16string(kProfile.substr(2))},
      {u"LOCALAPPDATA", std::u16string(kProfile) + u"\\AppData\\Local"},
      {u"PROGRAMDATA", u"C:\\ProgramData"},
      {u"PROGRAMFILES", u"C:\\Program Files"},
      {u"PROGRAMFILES(X86)", u"C:\\Program Files (x86)"},
      {u"PROGRAMW6432", u"C:\\Program Files"},
      {u"PUBLIC", u"C:\\Users\\Public"},
      {u"SYSTEMDRIVE", u"C:"},
      {u"SYSTEMROOT", u"C:\\Windows"},
      {u"TEMP", std::u16string(kProfile) + u"\\AppData\\Local\\Temp"},
      {u"TMP", std::u16string(kProfile) + u"\\AppData\\Local\\Temp"},
      {u"USERNAME", std::u16string(kProfile.substr(9))},
      {u"USERPROFILE", std::u16string(kProfile)},
      {u"WINDIR", u"C:\\Windows"},
  }};
  return values;
}

using TNamedFolders = std::vector<std::pair<std::u16string, std::u16string>>;

// The "shell:" names: the application data folders where they are, the others in the profile
// (or the machine's data folder) under their own name.
TNamedFolders UserShellFolders() {
  TNamedFolders folders;
  for (int i = 1; i <= 30; ++i) {
    const auto name = tvr::UserShellFolderValueName(i);
    if (!name || name->empty()) continue;
    std::u16string value = std::u16string(kProfile) + u"\\" + std::u16string(*name);
    if (*name == u"AppData") value = std::u16string(kProfile) + u"\\AppData\\Roaming";
    if (*name == u"Local AppData") value = std::u16string(kProfile) + u"\\AppData\\Local";
    folders.emplace_back(*name, value);
  }
  return folders;
}

TNamedFolders CommonShellFolders() {
  TNamedFolders folders;
  for (int i = 0; i <= 12; ++i) {
    const auto name = tvr::CommonShellFolderValueName(i);
    if (!name || name->empty()) continue;
    folders.emplace_back(*name, *name == u"Common AppData" ? u"C:\\ProgramData" : u"C:\\ProgramData\\" + std::u16string(*name));
  }
  return folders;
}

}  // namespace

TPathRoom PathRoomOf(const std::vector<TPayloadFile>& files) {
  TPathRoom room;
  room.longestPath = std::u16string(setup::kInstallManifestName);
  if (setup::kUninstallExe.size() > room.longestPath.size()) room.longestPath = std::u16string(setup::kUninstallExe);
  for (const TPayloadFile& f : files) {
    if (!f.folder && f.entry.size() > room.longestPath.size()) room.longestPath = f.entry;
  }
  // The folder, its "\", then the file: at most kMaxPlainPath characters in all.
  const size_t needed = room.longestPath.size() + 1;
  room.longestFolder = needed < setup::kMaxPlainPath ? setup::kMaxPlainPath - needed : 0;
  return room;
}

std::u16string LongestExpansion(const std::u16string& folderTemplate) {
  tvr::PathSources sources;
  sources.environment = [](std::u16string_view name) -> std::optional<std::u16string> {
    for (const auto& [variable, value] : LongestValues()) {
      if (tvr::EqualsNoCaseAscii(variable, name)) return value;
    }
    return std::nullopt;
  };
  sources.shellFolders = [](bool machine) { return machine ? CommonShellFolders() : UserShellFolders(); };
  return tvr::ExcludeTrailingPathDelimiter(tvr::ExpandPathVariables(folderTemplate, sources));
}

std::vector<std::string> PathRoomWarnings(const TProduct& product) {
  std::vector<std::string> lines;
  const TPathRoom room = PathRoomOf(product.payloadFiles);
  for (const auto& [key, folderTemplate] :
       {std::pair{"InstallRootUser", &product.InstallRootUser}, std::pair{"InstallRootAll", &product.InstallRootAll}}) {
    if (folderTemplate->empty()) continue;
    const std::u16string folder = LongestExpansion(*folderTemplate);
    if (folder.size() <= room.longestFolder) continue;
    lines.push_back(std::string(key) + ": warning: the payload's longest path, \"" + tvr::Utf16ToUtf8(room.longestPath) + "\" (" +
                    std::to_string(room.longestPath.size()) + " characters), fits only under an install folder of at most " +
                    std::to_string(room.longestFolder) + " characters; \"" + tvr::Utf16ToUtf8(folder) + "\" has " +
                    std::to_string(folder.size()) + " (with a user name of 20 characters), so the installer refuses it there");
  }
  return lines;
}

}  // namespace tavs::product
