#include "setup/TemporaryCopy.h"

#include <windows.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <vector>

#include "system/FileRemoval_win.h"
#include "system/FolderHandle_win.h"
#include "system/PathTemplates.h"
#include "system/PrivateFolder_win.h"
#include "system/Random_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace setup {
namespace {

constexpr std::u16string_view kCopyFolderPrefix = u"tavs-uninstall-";

// The bytes of the file that entry names in folder read back as bytes.
bool ReadsBack(const tvr::TFolderHandle& folder, std::u16string_view name, std::span<const uint8_t> bytes) {
  const std::optional<tvr::TFolderEntry> entry = folder.Find(name);
  if (!entry) return false;
  const tvr::UniqueFileHandle file = folder.OpenFileForReading(*entry);
  LARGE_INTEGER size{};
  if (!file || !::GetFileSizeEx(file.get(), &size) || static_cast<uint64_t>(size.QuadPart) != bytes.size()) return false;
  std::vector<uint8_t> chunk(1u << 20);
  for (size_t at = 0; at < bytes.size();) {
    const DWORD want = static_cast<DWORD>(std::min(chunk.size(), bytes.size() - at));
    DWORD got = 0;
    if (!::ReadFile(file.get(), chunk.data(), want, &got, nullptr) || got == 0 ||
        !std::equal(chunk.begin(), chunk.begin() + got, bytes.begin() + static_cast<std::ptrdiff_t>(at))) {
      return false;
    }
    at += got;
  }
  return true;
}

}  // namespace

TTemporaryCopy WriteTemporaryCopy(std::span<const uint8_t> bytes, std::u16string_view namePrefix) {
  TTemporaryCopy copy;
  tvr::TFolderHandle folder;
  const bool elevated = tvr::IsAdministrator();
  if (elevated) {
    std::u16string path;
    folder = tvr::CreatePrivateFolder(kCopyFolderPrefix, path);
    copy.folder = path + u"\\";
  } else {
    copy.folder = tvr::IncludeTrailingPathDelimiter(tvr::ExpandPathVariables(u"%TEMP%"));
    tvr::TFolderHandle::TOpen opened;
    folder = tvr::TFolderHandle::Open(copy.folder, opened);
    if (!folder) throw std::runtime_error("Cannot open the temporary folder " + tvr::Utf16ToUtf8(copy.folder));
  }
  const std::u16string name =
      std::u16string(namePrefix) + tvr::RandomString(8, tvr::RandomUpper | tvr::RandomLower | tvr::RandomDigits) + u".exe";
  DWORD error = ERROR_SUCCESS;
  const bool written = folder.WriteNewFile(name, bytes, error);
  if (written && ReadsBack(folder, name, bytes)) {
    copy.file = copy.folder + name;
    return copy;
  }
  if (written) {
    if (const std::optional<tvr::TFolderEntry> entry = folder.Find(name)) folder.Delete(*entry);
  }
  if (elevated) folder.MarkForDeletion();
  tvr::ThrowSystemError(written ? "The uninstaller's temporary copy does not read back as written"
                                : "Cannot write the uninstaller's temporary copy into " + tvr::Utf16ToUtf8(copy.folder),
                        written ? ERROR_FILE_CORRUPT : error);
}

bool IsTemporaryCopyFolder(const std::u16string& folder) {
  const std::u16string path = tvr::ExcludeTrailingPathDelimiter(folder);
  return tvr::FoldPathCase(tvr::ExtractFileDir(path)) == tvr::FoldPathCase(tvr::PrivateFolderRoot()) &&
         tvr::StartsWith(tvr::ExtractFileName(path), kCopyFolderPrefix);
}

}  // namespace setup
