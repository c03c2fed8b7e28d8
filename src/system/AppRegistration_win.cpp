#include "system/AppRegistration_win.h"

#include <shellapi.h>
#include <shlobj.h>
#include <propkey.h>
#include <propsys.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "system/ComPtr_win.h"
#include "system/Files_win.h"
#include "system/FolderHandle_win.h"
#include "system/Handle_win.h"
#include "system/IconFile_win.h"
#include "system/PathTemplates_win.h"
#include "system/Registry_win.h"
#include "system/Shortcuts_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

constexpr char16_t kClassesKey[] = u"Software\\Classes\\AppUserModelId\\";
constexpr char16_t kDisplayName[] = u"DisplayName";
constexpr char16_t kIconUri[] = u"IconUri";
constexpr char16_t kShowInSettings[] = u"ShowInSettings";

HKEY RootFor(bool global) { return global ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// A string property value owned for the duration of one SetValue call.
class StringProperty {
 public:
  explicit StringProperty(const std::u16string& text) {
    const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    auto* copy = static_cast<wchar_t*>(::CoTaskMemAlloc(bytes));
    if (!copy) throw std::bad_alloc();
    ::memcpy(copy, text.c_str(), bytes);
    ::PropVariantInit(&value_);
    value_.vt = VT_LPWSTR;
    value_.pwszVal = copy;
  }
  ~StringProperty() { ::PropVariantClear(&value_); }
  StringProperty(const StringProperty&) = delete;
  StringProperty& operator=(const StringProperty&) = delete;
  const PROPVARIANT& get() const { return value_; }

 private:
  PROPVARIANT value_;
};

}  // namespace

// --- accessors ---

UniqueIcon TAppRegistration::GetAppIcon() {
  const std::u16string executable = AppExecutable();
  if (!FileExists(executable)) return {};
  UniqueIcon icon;
  try {
    if (!ExtractIconFromFile(executable, icon)) return {};
  } catch (...) {
    return {};
  }
  return icon;
}

std::u16string TAppRegistration::AppName() const {
  return FAppName.empty() ? ExtractFileName(AppExecutable()) : FAppName;
}
std::u16string TAppRegistration::AppUserModelID() const { return FAppUserModelID; }
std::u16string TAppRegistration::AppExecutable() const { return FAppExecutable; }
void TAppRegistration::SetAppName(const std::u16string& value) { FAppName = value; }
void TAppRegistration::SetAppUserModelID(const std::u16string& value) { FAppUserModelID = value; }
void TAppRegistration::SetAppExecutable(const std::u16string& value) { FAppExecutable = value; }

std::u16string TAppRegistration::AppIconPath() {
  if (!FAppIconPath.empty() || !FWantsAppIconPath) return FAppIconPath;
  return CreateIconFile();
}

// --- registration ---

void TAppRegistration::RegisterApp(bool global) {
  if (AppUserModelID().empty()) throw std::runtime_error("App User Model ID is empty.");
  if (FRegOptions.Contains(TRegistrationOption::StartMenu)) SetStartMenuShortcut(true, global);
  if (FRegOptions.Contains(TRegistrationOption::Registry)) SetRegistryClass(true, global);
}

void TAppRegistration::UnRegisterApp(bool global) {
  if (AppUserModelID().empty()) throw std::runtime_error("App User Model ID is empty.");
  SetStartMenuShortcut(false, global);
  SetRegistryClass(false, global);
  DeleteIconFile();
}

void TAppRegistration::UnRegisterAll() {
  for (const bool global : {false, true})
    if (RegisteredPartly(global)) UnRegisterApp(global);
}

bool TAppRegistration::Registered(bool global) const { return ShortcutExists(global) && RegistryClassExists(global); }
bool TAppRegistration::RegisteredAny() const { return Registered(false) || Registered(true); }
bool TAppRegistration::RegisteredPartly(bool global) const {
  return ShortcutExists(global) || RegistryClassExists(global);
}

bool TAppRegistration::ShortcutExists(bool global) const {
  return FileExists(StartMenuShortcutPath(AppName(), global));
}

bool TAppRegistration::RegistryClassExists(bool global) const {
  const std::u16string id = AppUserModelID();
  return !id.empty() && RegistryKeyExists(RootFor(global), kClassesKey + id);
}

void TAppRegistration::SetStartMenuShortcut(bool add, bool global) {
  if (add) {
    std::u16string iconPath;
    int32_t iconIndex = 0;
    SplitIconLocation(AppIconPath(), iconPath, iconIndex);
    if (!CreateStartMenuShortcut(AppName(), AppUserModelID(), AppExecutable(), FAppStartingDirectory, FAppDescription,
                                 FAppLaunchArguments, iconPath, iconIndex, global))
      throw std::runtime_error("Failed to register application in start menu.");
  } else if (!RemoveStartMenuShortcut(AppName(), global)) {
    throw std::runtime_error("Failed to unregister application in start menu.");
  }
}

void TAppRegistration::SetRegistryClass(bool add, bool global) {
  const std::u16string id = AppUserModelID();
  if (id.empty()) return;
  const std::u16string path = kClassesKey + id;
  const HKEY root = RootFor(global);
  if (!add) {
    if (RegistryKeyExists(root, path) && !DeleteRegistryTree(root, path))
      throw std::runtime_error("Could not delete registry class.");
    return;
  }
  if (!RegistryKeyExists(root, path) && !RegistryKey::Create(root, path))
    throw std::runtime_error("Could not create registry class.");
  RegistryKey key = RegistryKey::Open(root, path, KEY_READ | KEY_WRITE);
  if (!key) throw std::runtime_error("Could not open registry class.");
  auto check = [](bool written, const char* name) {
    if (!written) throw std::runtime_error(std::string("Failed to set data for '") + name + "'");
  };
  check(key.WriteString(kDisplayName, AppName()), "DisplayName");
  const std::u16string icon = AppIconPath();
  if (FWantsAppIconPath && FileExists(icon)) {
    check(key.WriteString(kIconUri, icon), "IconUri");
  } else if (key.ValueExists(kIconUri)) {
    check(key.DeleteValue(kIconUri), "IconUri");
  }
  if (FAppShowInSettings != TWinBoolean::WinDefault)
    check(key.WriteDword(kShowInSettings, FAppShowInSettings == TWinBoolean::WinTrue ? 1 : 0), "ShowInSettings");
}

// --- shortcut ---

std::u16string TAppRegistration::StartMenuShortcutPath(const std::u16string& appName, bool allUsers) {
  const std::u16string folder =
      allUsers ? ExpandPathVariables(u"%systemdrive%\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\")
               : IncludeTrailingPathDelimiter(ExpandPathVariables(u"shell:Start Menu")) + u"Programs\\";
  return folder + SafeFileName(appName) + u".lnk";
}

bool TAppRegistration::CreateStartMenuShortcut(const std::u16string& appName, const std::u16string& appUserModelId,
                                               const std::u16string& target, const std::u16string& workingDirectory,
                                               const std::u16string& description, const std::u16string& arguments,
                                               const std::u16string& iconPath, int32_t iconIndex, bool allUsers) {
  const std::u16string linkFile = StartMenuShortcutPath(appName, allUsers);
  ComPtr<IShellLinkW> link = CreateShellLink();
  FillShellLink(*link.get(), target, workingDirectory, description, arguments, iconPath, iconIndex);
  ComPtr<IPropertyStore> store = link.As<IPropertyStore>();
  if (!store) return false;
  const StringProperty id(appUserModelId);
  if (FAILED(store->SetValue(PKEY_AppUserModel_ID, id.get()))) return false;
  if (FAILED(store->Commit())) return false;
  ComPtr<IPersistFile> file = link.As<IPersistFile>();
  return file && SUCCEEDED(file->Save(W(linkFile), FALSE));
}

bool TAppRegistration::RemoveStartMenuShortcut(const std::u16string& appName, bool allUsers) {
  // The user's Start menu may be another program's to rearrange: never deleted through a link.
  return DeleteFileSafely(StartMenuShortcutPath(appName, allUsers));
}

// --- icons ---

bool TAppRegistration::ExtractIconFromFile(const std::u16string& reference, UniqueIcon& icon) {
  std::u16string path;
  int32_t index = 0;
  SplitIconLocation(reference, path, index);
  if (!FileExists(path)) return false;
  // ExtractAssociatedIconW may write the path of the file that gave the icon into its buffer.
  std::u16string buffer = path;
  buffer.resize(std::max<size_t>(buffer.size() + 1, MAX_PATH + 1), u'\0');
  WORD iconIndex = static_cast<WORD>(index < 0 ? 0 : index);
  icon.reset(::ExtractAssociatedIconW(::GetModuleHandleW(nullptr), W(buffer.data()), &iconIndex));
  return static_cast<bool>(icon);
}

std::u16string TAppRegistration::GetIconCachePath() const {
  const std::u16string folder = IncludeTrailingPathDelimiter(ExpandEnvironmentNames(u"%localappdata%", true)) +
                                u"Microsoft\\Windows\\Notifications\\ActionCenter";
  return folder + u"\\" + AppUserModelID() + u".ico";
}

std::u16string TAppRegistration::CreateIconFile() {
  const std::u16string path = GetIconCachePath();
  if (!DirectoryExists(ExtractFileDir(path))) ::SHCreateDirectoryExW(nullptr, W(ExtractFileDir(path)), nullptr);
  UniqueIcon icon = GetAppIcon();
  if (!icon || !SaveIconToFile(icon.get(), path)) return {};
  return path;
}

void TAppRegistration::DeleteIconFile() {
  const std::u16string path = GetIconCachePath();
  if (!DeleteFileSafely(path)) ThrowLastError("Cannot delete " + Utf16ToUtf8(path));
}

// --- process id ---

std::u16string TAppRegistration::GetProcessAppUserModelID() {
  UniqueCoTaskText id;
  std::u16string result;
  if (SUCCEEDED(::GetCurrentProcessExplicitAppUserModelID(id.put())) && id) result = FromW(id.get());
  return result.empty() ? ExtractFileName(OwnExecutablePath()) : result;
}

void TAppRegistration::SetProcessAppUserModelID(const std::u16string& id) {
  ::SetCurrentProcessExplicitAppUserModelID(W(id));
}

// --- the running process ---

UniqueIcon TCurrentAppRegistration::GetAppIcon() {
  // The program's main icon: its first icon group resource. A string name is only valid
  // during the enumeration, so it is copied there.
  struct First {
    bool found = false;
    WORD ordinal = 0;
    std::u16string name;
  } first;
  HMODULE module = ::GetModuleHandleW(nullptr);
  ::EnumResourceNamesW(
      module, RT_GROUP_ICON,
      [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) -> BOOL {
        auto* result = reinterpret_cast<First*>(param);
        result->found = true;
        if (IS_INTRESOURCE(name)) {
          result->ordinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name));
        } else {
          result->name = FromW(name);
        }
        return FALSE;  // the first one is enough
      },
      reinterpret_cast<LONG_PTR>(&first));
  if (first.found) {
    const LPCWSTR resource = first.name.empty() ? MAKEINTRESOURCEW(first.ordinal) : W(first.name);
    UniqueIcon icon(static_cast<HICON>(::LoadImageW(module, resource, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
    if (icon) return icon;
  }
  return TAppRegistration::GetAppIcon();
}

std::u16string TCurrentAppRegistration::AppUserModelID() const { return GetProcessAppUserModelID(); }
std::u16string TCurrentAppRegistration::AppExecutable() const { return OwnExecutablePath(); }
void TCurrentAppRegistration::SetAppUserModelID(const std::u16string& value) { SetProcessAppUserModelID(value); }

TCurrentAppRegistration& CurrentApp() {
  static TCurrentAppRegistration current;
  return current;
}

}  // namespace tvr
