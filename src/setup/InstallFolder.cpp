#include "setup/InstallFolder.h"

#include <windows.h>

#include <optional>
#include <stdexcept>

#include "setup/logic/InstallPath.h"
#include "setup/logic/InstallerConfig.h"
#include "system/Handle_win.h"
#include "system/PathTemplates.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

// A manifest lists one line per file; anything this large is not one of ours.
constexpr DWORD kManifestLimit = 64u << 20;

bool IsFile(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(tvr::W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasEntries(const std::u16string& folder) {
  WIN32_FIND_DATAW data;
  tvr::UniqueFindHandle find(::FindFirstFileExW(tvr::W(folder + u"\\*"), FindExInfoBasic, &data, FindExSearchNameMatch,
                                                nullptr, 0));
  if (!find) return ::GetLastError() != ERROR_FILE_NOT_FOUND;  // unreadable: count it as holding something
  do {
    const std::u16string name = tvr::FromW(data.cFileName);
    if (name != u"." && name != u"..") return true;
  } while (::FindNextFileW(find.get(), &data));
  return false;
}

std::optional<std::string> ReadWhole(const std::u16string& path) {
  tvr::UniqueFileHandle file(::CreateFileW(tvr::W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL, nullptr));
  LARGE_INTEGER size{};
  if (!file || !::GetFileSizeEx(file.get(), &size) || size.QuadPart > kManifestLimit) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!bytes.empty() && (!::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) ||
                         got != bytes.size())) {
    return std::nullopt;
  }
  return bytes;
}

std::u16string PublisherFolderOf(std::u16string_view templ) {
  return tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(tvr::ExpandPathVariables(templ)));
}

}  // namespace

TFolderVerdict CheckInstallFolder(const std::u16string& folder) { return CheckInstallFolderAs(folder, folder); }

TFolderVerdict CheckInstallFolderAs(const std::u16string& folder, const std::u16string& madeFor) {
  const TInstallPath normal = NormalizeInstallPath(folder);
  if (!normal.ok()) return JudgeInstallFolder(folder, {});
  const std::u16string root = tvr::ExtendedPath(tvr::ExcludeTrailingPathDelimiter(normal.path));
  TFolderLook look;
  const DWORD attributes = ::GetFileAttributesW(tvr::W(root));
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return JudgeInstallFolder(madeFor, look);
    return {TFolderHolds::SomethingElse, u"it cannot be read: " + tvr::Utf8ToUtf16(tvr::SystemErrorText(error))};
  }
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return {TFolderHolds::SomethingElse, u"it is a file, not a folder"};
  // Removing a link removes the link alone: the installation it leads to would stay.
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return {TFolderHolds::SomethingElse, u"it is a link to another folder"};
  look.exists = true;
  look.empty = !HasEntries(root);
  const std::u16string manifest = root + u"\\" + std::u16string(kInstallManifestName);
  if (::GetFileAttributesW(tvr::W(manifest)) != INVALID_FILE_ATTRIBUTES) {
    look.manifest = IsFile(manifest) ? ReadWhole(manifest) : std::nullopt;
    look.manifestUnreadable = !look.manifest;
  }
  look.hasUninstaller = IsFile(root + u"\\Uninstall.exe");
  look.hasExecutable = IsFile(root + u"\\" + ConfiguredExecutable());
  return JudgeInstallFolder(madeFor, look, tvr::FoldPathCase);
}

bool HoldsOurInstallation(const std::u16string& folder) {
  return CheckInstallFolder(folder).holds == TFolderHolds::OurInstallation;
}

void WriteInstallManifest(const std::u16string& folder, const TInstallManifest& manifest) {
  const std::string text = FormatManifest(manifest);
  const std::u16string target =
      tvr::ExtendedPath(tvr::IncludeTrailingPathDelimiter(folder) + std::u16string(kInstallManifestName));
  // Written beside it first and then put in its place: a manifest is either whole or the old one.
  const std::u16string partial = target + u".partial";
  {
    tvr::UniqueFileHandle file(
        ::CreateFileW(tvr::W(partial), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) tvr::ThrowLastError("Cannot write the install manifest " + tvr::Utf16ToUtf8(partial));
    DWORD written = 0;
    if (!::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written != text.size() || !::FlushFileBuffers(file.get())) {
      const DWORD error = ::GetLastError();
      file.reset();
      ::DeleteFileW(tvr::W(partial));
      tvr::ThrowSystemError("Cannot write the install manifest " + tvr::Utf16ToUtf8(partial), error);
    }
  }
  if (!::MoveFileExW(tvr::W(partial), tvr::W(target), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(tvr::W(partial));
    tvr::ThrowSystemError("Cannot write the install manifest " + tvr::Utf16ToUtf8(target), error);
  }
}

std::vector<std::u16string> RefusedFolders() {
  std::vector<std::u16string> folders = tvr::ProtectedFolders();
  for (std::u16string_view templ : {config::InstallRootAll, config::InstallRootUser, config::AppDataTemplate}) {
    const std::u16string publisher = PublisherFolderOf(templ);
    if (!publisher.empty()) folders.push_back(publisher);
  }
  return folders;
}

std::u16string WhyFolderRefused(const std::u16string& folder) {
  return tvr::WhyFolderRemovalRefused(folder, RefusedFolders());
}

tvr::TRemovalResult RemoveInstallation(const std::u16string& folder) {
  return tvr::RemoveFolderTree(folder, RefusedFolders(), kInstallManifestName);
}

}  // namespace installer
