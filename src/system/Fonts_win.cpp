#include "system/Fonts_win.h"

#include <windows.h>
#include <shlobj.h>

#include <stdexcept>

#include "system/Files_win.h"
#include "system/Handle_win.h"
#include "system/PathTemplates_win.h"
#include "system/Registry_win.h"
#include "system/Resources_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

constexpr char16_t kFontsKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts";

void BroadcastFontChange() { ::SendMessageW(HWND_BROADCAST, WM_FONTCHANGE, 0, 0); }

std::u16string UserProfileFolder() {
  wchar_t* path = nullptr;
  std::u16string result;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path))) result = FromW(path);
  ::CoTaskMemFree(path);
  if (result.empty()) result = ExpandEnvironmentNames(u"%USERPROFILE%", true);
  return result;
}

std::u16string TempFolder() {
  wchar_t buffer[MAX_PATH + 2];
  const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
  if (length == 0 || length > MAX_PATH + 1) ThrowLastError("No temporary folder");
  return FromW(buffer, length);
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

bool InstallFontFile(const std::u16string& sourceFile, const std::u16string& fileName,
                     const std::u16string& fontName, bool allUsers) {
  if (!FileExists(sourceFile)) return false;
  std::u16string destination;
  HKEY root;
  if (allUsers) {
    destination = IncludeTrailingPathDelimiter(ExpandEnvironmentNames(u"%WINDIR%", true)) + u"Fonts\\" + fileName;
    root = HKEY_LOCAL_MACHINE;
  } else {
    const std::u16string folder =
        IncludeTrailingPathDelimiter(UserProfileFolder()) + u"AppData\\Local\\Microsoft\\Windows\\Fonts";
    ::SHCreateDirectoryExW(nullptr, W(folder), nullptr);
    destination = IncludeTrailingPathDelimiter(folder) + fileName;
    root = HKEY_CURRENT_USER;
  }
  RegistryKey key = RegistryKey::Create(root, kFontsKey, KEY_ALL_ACCESS);
  // Without the key nothing can be registered, so nothing was installed.
  if (!key) return false;
  if (FileExists(destination) || key.ValueExists(fontName)) return false;
  if (!::CopyFileW(W(sourceFile), W(destination), FALSE))
    ThrowLastError("Cannot copy font to " + Utf16ToUtf8(destination));
  if (!key.WriteString(fontName, fileName)) {
    ::DeleteFileW(W(destination));
    return false;
  }
  BroadcastFontChange();
  return true;
}

bool InstallFont(const std::u16string& resourceName, const std::u16string& fileName, const std::u16string& fontName,
                 bool allUsers) {
  const std::u16string temporary = IncludeTrailingPathDelimiter(TempFolder()) + resourceName + u"_install.ttf";
  // Removed on every way out, a failed copy included.
  ScopeExit removeTemporary([&] { ::DeleteFileW(W(temporary)); });
  SaveResourceToFile(resourceName, temporary);
  return InstallFontFile(temporary, fileName, fontName, allUsers);
}

}  // namespace tvr
