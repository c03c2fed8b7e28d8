#include "system/Files_win.h"

#include <windows.h>

#include <stdexcept>

#include "system/Handle_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

int64_t SizeBelow(const std::u16string& folder) {
  WIN32_FIND_DATAW data;
  const std::u16string pattern = IncludeTrailingPathDelimiter(folder) + u"*";
  UniqueFindHandle find(
      ::FindFirstFileExW(W(pattern), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0));
  if (!find) return 0;
  int64_t total = 0;
  do {
    const std::u16string name = FromW(data.cFileName);
    if (name == u"." || name == u"..") continue;
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        total += SizeBelow(IncludeTrailingPathDelimiter(folder) + name);
    } else {
      total += static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
    }
  } while (::FindNextFileW(find.get(), &data));
  return total;
}

}  // namespace

namespace {
std::u16string& MovedExecutable() {
  static std::u16string moved;
  return moved;
}
}  // namespace

void NoteOwnExecutableMoved(const std::u16string& path) { MovedExecutable() = path; }

std::u16string OwnExecutablePath() {
  if (!MovedExecutable().empty()) return MovedExecutable();
  std::u16string path(MAX_PATH, u'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, W(path.data()), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);  // truncated: try a longer buffer
  }
}

bool FileExists(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::u16string& path) {
  const DWORD attributes = ::GetFileAttributesW(W(path));
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int64_t GetFolderSize(const std::u16string& folder) {
  if (!DirectoryExists(folder)) ThrowSystemError("Directory not found: " + Utf16ToUtf8(folder), ERROR_PATH_NOT_FOUND);
  return SizeBelow(folder);
}

void SplitIconLocation(const std::u16string& location, std::u16string& path, int32_t& index) {
  SplitIconLocation(location, path, index, [](const std::u16string& file) { return FileExists(file); });
}

}  // namespace tvr
