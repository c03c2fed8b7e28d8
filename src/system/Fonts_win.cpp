#include "system/Fonts_win.h"

#include <windows.h>
#include <shlobj.h>

#include <optional>
#include <stdexcept>

#include "system/Files_win.h"
#include "system/FolderHandle_win.h"
#include "system/Handle_win.h"
#include "system/PathTemplates_win.h"
#include "system/Registry_win.h"
#include "system/Resources_win.h"
#include "system/ShellFolders_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

constexpr char16_t kFontsKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

void BroadcastFontChange() { ::SendMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0); }

// The machine's font folder from the system (the environment is the user's to change), or the
// user's own, made when it is missing.
std::u16string FontFolder(bool allUsers) {
  if (allUsers) {
    wchar_t windows[MAX_PATH + 1];
    const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
    if (length == 0 || length > MAX_PATH) ThrowLastError("No Windows folder");
    return IncludeTrailingPathDelimiter(FromW(windows, length)) + u"Fonts";
  }
  std::u16string local = KnownFolderPath(FOLDERID_LocalAppData);
  if (local.empty()) local = IncludeTrailingPathDelimiter(ExpandEnvironmentNames(u"%USERPROFILE%", true)) + u"AppData\\Local";
  const std::u16string folder = IncludeTrailingPathDelimiter(local) + u"Microsoft\\Windows\\Fonts";
  ::SHCreateDirectoryExW(nullptr, W(folder), nullptr);
  return folder;
}

}  // namespace

bool AddResourceFont(const std::u16string& resourceName) {
  const auto bytes = ResourceBytes(resourceName);
  DWORD fonts = 0;
  // The font stays with the process; the handle is never removed.
  HANDLE added = ::AddFontMemResourceEx(const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()),
                                        nullptr, &fonts);
  if (!added) return false;
  BroadcastFontChange();
  return true;
}

bool InstallFontBytes(std::span<const uint8_t> bytes, const std::u16string& fileName, const std::u16string& fontName,
                      bool allUsers) {
  const std::u16string folderPath = FontFolder(allUsers);
  RegistryKey key = RegistryKey::Create(allUsers ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kFontsKey, KEY_ALL_ACCESS);
  // Without the key nothing can be registered, so nothing was installed.
  if (!key || key.ValueExists(fontName)) return false;
  TFolderHandle::TOpen opened;
  const TFolderHandle folder = TFolderHandle::Open(folderPath, opened);
  if (!folder) throw std::runtime_error("Cannot open the font folder " + Utf16ToUtf8(folderPath));
  if (folder.Find(fileName)) return false;
  DWORD error = ERROR_SUCCESS;
  if (!folder.WriteNewFile(fileName, bytes, error)) {
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;  // made meanwhile
    ThrowSystemError("Cannot write the font " + Utf16ToUtf8(folderPath + u"\\" + fileName), error);
  }
  if (!key.WriteString(fontName, fileName)) {
    if (const std::optional<TFolderEntry> written = folder.Find(fileName)) folder.Delete(*written);
    return false;
  }
  BroadcastFontChange();
  return true;
}

bool InstallFont(const std::u16string& resourceName, const std::u16string& fileName, const std::u16string& fontName,
                 bool allUsers) {
  return InstallFontBytes(ResourceBytes(resourceName), fileName, fontName, allUsers);
}

}  // namespace tvr
