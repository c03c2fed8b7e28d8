#include "install_helpers.h"

#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "pack/PackArchive.h"
#include "pack/PackFormat.h"
#include "system/AppRegistration_win.h"
#include "system/ComPtr_win.h"
#include "system/Processes_win.h"
#include "system/Sha256.h"
#include "system/ShellFolders_win.h"
#include "system/Shortcuts_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"
#include "wizard_gui.h"
#include "zip/AppendedPayload.h"
#include "zip/ZipArchive.h"
#include "zip/ZipError.h"

namespace e2e::install {
namespace {

std::wstring Wide(const std::u16string& s) { return std::wstring(tvr::W(s), s.size()); }

}  // namespace

std::wstring KnownFolder(const KNOWNFOLDERID& id) {
  wchar_t* path = nullptr;
  std::wstring result;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) result = path;
  ::CoTaskMemFree(path);
  return result;
}

std::wstring UserInstallDir() { return Env(L"LOCALAPPDATA") + L"\\Tavrin Software\\Pelinor Desktop\\"; }
std::wstring AllUsersInstallDir() { return Env(L"ProgramFiles") + L"\\Tavrin Software\\Pelinor Desktop\\"; }
std::wstring UserDesktop() { return Wide(tvr::GetUserShellFolder(tvr::kUserDesktop)); }
std::wstring CommonDesktop() { return Wide(tvr::GetCommonShellFolder(tvr::kCommonDesktop)); }
std::wstring UserDesktopLink() { return UserDesktop() + L"\\Pelinor.lnk"; }
std::wstring CommonDesktopLink() { return CommonDesktop() + L"\\Pelinor.lnk"; }
std::wstring StartMenuLink(bool allUsers) {
  return Wide(tvr::TAppRegistration::StartMenuShortcutPath(u"Pelinor", allUsers));
}

std::map<std::wstring, uint64_t> PayloadEntries(const std::wstring& installer) {
  std::map<std::wstring, uint64_t> entries;
  try {
    std::unique_ptr<tvr::zip::ZipSource> file = tvr::zip::OpenFileSource(tvr::FromW(installer));
    const tvr::zip::AppendedPayload where = tvr::zip::FindAppendedPayload(*file);
    std::unique_ptr<tvr::zip::ZipSource> bytes = tvr::zip::SliceOf(std::move(file), where.offset, where.size);
    // Either form: the block payload by its first bytes, else a ZIP archive.
    if (bytes->Size() >= tvr::pack::kMagicSize && tvr::pack::StartsAsPack(bytes->Read(0, tvr::pack::kMagicSize))) {
      const auto pack = tvr::pack::PackArchive::Open(std::move(bytes));
      for (const auto& f : pack.Table().files) entries[Wide(tvr::ReplaceAll(f.name, u"/", u"\\"))] = f.size;
    } else {
      const tvr::zip::ZipArchive payload(std::move(bytes));
      for (const tvr::zip::ZipEntry& entry : payload.Entries()) {
        if (!entry.IsFolder()) entries[Wide(tvr::ReplaceAll(entry.name, u"/", u"\\"))] = entry.uncompressedSize;
      }
    }
  } catch (const std::exception&) {
    entries.clear();
  }
  return entries;
}

uint64_t FileSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

uint64_t FolderSize(const std::wstring& folder) {
  uint64_t total = 0;
  for (const auto& name : ListFilesRecursive(folder)) total += FileSize(folder + L"\\" + name);
  return total;
}

std::optional<setup::TInstallManifest> ReadManifest(const std::wstring& dir) {
  const std::wstring file = dir + (dir.back() == L'\\' ? L"" : L"\\") + L"TavsInstall.manifest";
  if (!FileExists(file)) return std::nullopt;
  return setup::ParseManifest(ReadFileBytes(file));
}

void ExpectManifestDescribes(const std::wstring& dir, bool allUsers, const std::vector<std::wstring>& unlisted) {
  const auto manifest = ReadManifest(dir);
  ASSERT_TRUE(manifest) << "no readable manifest in " << tvr::Utf16ToUtf8(tvr::FromW(dir));
  EXPECT_EQ(manifest->product, u"com.tavrinsoft.pelinordesktop");
  EXPECT_EQ(manifest->version, u"1.0.4.0");
  EXPECT_EQ(manifest->kind, allUsers ? setup::TInstallSupport::AllUser : setup::TInstallSupport::ThisUser);
  EXPECT_EQ(manifest->folder, tvr::FromW(dir));
  std::set<std::wstring> listed;
  for (const setup::TManifestFile& f : manifest->files) {
    const std::wstring name = Wide(f.path);
    listed.insert(name);
    const std::string bytes = ReadFileBytes(dir + name);
    EXPECT_EQ(f.size, bytes.size()) << tvr::Utf16ToUtf8(f.path);
    EXPECT_TRUE(f.hasSha256) << tvr::Utf16ToUtf8(f.path);
    EXPECT_EQ(f.sha256, tvr::Sha256::Of(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())))
        << tvr::Utf16ToUtf8(f.path);
  }
  std::set<std::wstring> onDisk;
  for (const std::wstring& name : ListFilesRecursive(dir))
    if (name != L"TavsInstall.manifest" && std::find(unlisted.begin(), unlisted.end(), name) == unlisted.end()) onDisk.insert(name);
  EXPECT_EQ(listed, onDisk);
  // Its folders are folders, and each folder that holds nothing is among them.
  std::set<std::wstring> folders;
  for (const std::u16string& folder : manifest->folders) {
    folders.insert(Wide(folder));
    EXPECT_TRUE(DirectoryExists(dir + Wide(folder))) << tvr::Utf16ToUtf8(folder);
  }
  std::function<void(const std::wstring&)> walk = [&](const std::wstring& rel) {
    const std::vector<std::wstring> names = ListFolder(dir + rel);
    if (names.empty() && !rel.empty()) {
      EXPECT_TRUE(folders.count(rel)) << "not listed: " << tvr::Utf16ToUtf8(tvr::FromW(rel));
    }
    for (const std::wstring& name : names) {
      if (DirectoryExists(dir + rel + (rel.empty() ? L"" : L"\\") + name)) walk(rel + (rel.empty() ? L"" : L"\\") + name);
    }
  };
  walk(L"");
}

LinkInfo ReadLink(const std::wstring& linkFile) {
  LinkInfo info;
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  try {
    tvr::ComPtr<IShellLinkW> link = tvr::CreateShellLink();
    tvr::ComPtr<IPersistFile> file = link.As<IPersistFile>();
    if (!file || FAILED(file->Load(linkFile.c_str(), STGM_READ))) return info;
    wchar_t text[MAX_PATH * 2] = {};
    if (SUCCEEDED(link->GetPath(text, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) info.target = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetWorkingDirectory(text, MAX_PATH * 2))) info.workingDirectory = text;
    text[0] = 0;
    if (SUCCEEDED(link->GetDescription(text, MAX_PATH * 2))) info.description = text;
    tvr::ComPtr<IPropertyStore> store = link.As<IPropertyStore>();
    if (store) {
      PROPVARIANT value;
      PropVariantInit(&value);
      const HRESULT hr = store->GetValue(PKEY_AppUserModel_ID, &value);
      info.propertiesReadable = hr != E_NOTIMPL;
      if (SUCCEEDED(hr)) {
        if (value.vt == VT_LPWSTR && value.pwszVal) info.appUserModelId = value.pwszVal;
        if (value.vt == VT_BSTR && value.bstrVal) info.appUserModelId = value.bstrVal;
      }
      PropVariantClear(&value);
    }
    info.loaded = true;
  } catch (...) {
  }
  return info;
}

void WriteRecord(HKEY root, const std::wstring& installLocation, const std::wstring& displayVersion) {
  HKEY key = nullptr;
  if (::RegCreateKeyExW(root, kRecordKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
    return;
  }
  auto put = [key](const wchar_t* name, const std::wstring& text) {
    ::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                     static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  };
  put(L"DisplayName", L"Pelinor Desktop");
  if (!installLocation.empty()) put(L"InstallLocation", installLocation);
  if (!displayVersion.empty()) put(L"DisplayVersion", displayVersion);
  ::RegCloseKey(key);
}

std::vector<DWORD> ProcessesNamed(const std::wstring& name) {
  std::vector<DWORD> ids;
  const std::u16string wanted = tvr::FromW(name);
  for (const auto& p : tvr::GetProcessList())
    if (p.Module == wanted) ids.push_back(p.PID);
  return ids;
}

void EndProcessesNamed(const std::wstring& name) {
  for (DWORD id : ProcessesNamed(name)) tvr::TerminateProcessByID(id, 1);
  WaitFor([&] { return ProcessesNamed(name).empty(); });
}

HWND FindDialogButton(const std::wstring& caption) {
  struct Search {
    std::wstring caption;
    HWND found = nullptr;
  } search{caption};
  auto visit = [](HWND window, LPARAM data) -> BOOL {
    auto* s = reinterpret_cast<Search*>(data);
    if (gui::ClassOf(window) == L"FXButton" && gui::ShownText(window) == s->caption) {
      s->found = window;
      return FALSE;
    }
    return TRUE;
  };
  for (HWND dialog = ::FindWindowExW(nullptr, nullptr, L"FXDialogForm", nullptr); dialog && !search.found;
       dialog = ::FindWindowExW(nullptr, dialog, L"FXDialogForm", nullptr)) {
    ::EnumChildWindows(dialog, visit, reinterpret_cast<LPARAM>(&search));
  }
  return search.found;
}

std::vector<std::wstring> InstallerTempEntries() {
  std::vector<std::wstring> entries = ListFolder(TempFolder() + L"\\tavrinsoft\\installer");
  // Those of runs with administrator rights (every run under Wine).
  for (const auto& name : PrivateFolders(L"tavs-installer-")) entries.push_back(name);
  std::sort(entries.begin(), entries.end());
  return entries;
}

bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::map<std::wstring, std::string> FilesWithBytes(const std::wstring& dir) {
  std::map<std::wstring, std::string> files;
  for (const std::wstring& name : ListFilesRecursive(dir)) files[name] = ReadFileBytes(dir + name);
  return files;
}

std::map<std::wstring, std::pair<DWORD, std::string>> RecordValues(HKEY root) {
  std::map<std::wstring, std::pair<DWORD, std::string>> values;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, kRecordKey.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) return values;
  for (const std::wstring& name : RegValueNames(root, kRecordKey)) {
    DWORD type = 0, size = 0;
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) continue;
    std::string bytes(size, '\0');
    if (::RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) ==
        ERROR_SUCCESS) {
      bytes.resize(size);
      values[name] = {type, bytes};
    }
  }
  ::RegCloseKey(key);
  return values;
}

std::vector<std::wstring> StagedLeftovers(const std::wstring& dir) {
  const std::wstring folder = dir.substr(0, dir.size() - 1);
  const size_t cut = folder.find_last_of(L'\\');
  const std::wstring prefix = folder.substr(cut + 1) + L".";
  std::vector<std::wstring> found;
  for (const std::wstring& name : ListFolder(folder.substr(0, cut))) {
    if (name.size() > prefix.size() && ::CompareStringOrdinal(name.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                                             static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL) {
      found.push_back(name);
    }
  }
  return found;
}

bool InstalledApplicationStarts(const std::wstring& dir) {
  Process app(dir + L"PelinorDesktop.exe", L"");
  const bool ran = WaitFor([] { return !AppProcesses().empty(); }, std::chrono::seconds(30));
  app.Close();
  EndAppProcesses();
  return ran;
}

InstallationSnapshot SnapshotOf(const std::wstring& dir, HKEY root) {
  InstallationSnapshot snapshot;
  snapshot.files = FilesWithBytes(dir);
  snapshot.record = RecordValues(root);
  snapshot.desktopLink = ReadFileBytes(root == HKEY_LOCAL_MACHINE ? CommonDesktopLink() : UserDesktopLink());
  const std::wstring folder = dir.substr(0, dir.size() - 1);
  snapshot.beside = ListFolder(folder.substr(0, folder.find_last_of(L'\\')));
  return snapshot;
}

void ExpectUnchanged(const std::wstring& dir, HKEY root, const InstallationSnapshot& before) {
  const InstallationSnapshot now = SnapshotOf(dir, root);
  EXPECT_FALSE(before.files.empty());
  EXPECT_EQ(now.files.size(), before.files.size());
  for (const auto& [name, bytes] : before.files) {
    const auto at = now.files.find(name);
    EXPECT_TRUE(at != now.files.end() && at->second == bytes) << "changed or missing: " << tvr::Utf16ToUtf8(tvr::FromW(name.c_str()));
  }
  EXPECT_TRUE(now.record == before.record) << "the record changed";
  EXPECT_EQ(now.desktopLink, before.desktopLink) << "the desktop shortcut changed";
  EXPECT_EQ(now.beside, before.beside) << "something was left beside the install folder";
}

void ExpectErrorPage(HWND form, const std::wstring& advice, const std::wstring& code, const std::string& logLine) {
  EXPECT_NE(gui::FindControl(form, L"FXTextBox", advice), nullptr) << std::string(advice.begin(), advice.end());
  EXPECT_EQ(gui::TextAfterLabel(form, L"Error code:"), code);
  const std::wstring log = gui::TextAfterLabel(form, L"Log file:");
  ASSERT_FALSE(log.empty());
  EXPECT_NE(ReadFileBytes(log).find(logLine), std::string::npos) << std::string(log.begin(), log.end());
  EXPECT_TRUE(ProcessesNamed(L"notepad.exe").empty());
  ASSERT_TRUE(gui::ClickButton(form, L"Open log"));
  EXPECT_TRUE(WaitFor([] { return !ProcessesNamed(L"notepad.exe").empty(); }));
  EndProcessesNamed(L"notepad.exe");
}

void ExpectProgressShown(const gui::ProgressWatch& watch, const std::vector<std::wstring>& steps,
                         const std::vector<std::wstring>& work, const std::map<size_t, std::wstring>& countOf) {
  EXPECT_EQ(watch.marked, steps);
  const std::wstring n = std::to_wstring(steps.size());
  size_t last = 0;
  for (size_t i = 0; i < steps.size() && i < work.size(); ++i) {
    const auto other = countOf.find(i);
    const std::wstring count = other != countOf.end() ? other->second : L"Step " + std::to_wstring(i + 1) + L" of " + n;
    const size_t at = gui::FirstViewWith(watch.views, {work[i], count});
    EXPECT_LT(at, watch.views.size()) << std::string(steps[i].begin(), steps[i].end());
    EXPECT_GE(at, last) << std::string(steps[i].begin(), steps[i].end());
    last = at;
  }
  ASSERT_FALSE(watch.views.empty());
  EXPECT_EQ(watch.views.back().bar, L"100");
  EXPECT_EQ(gui::FirstViewWith({watch.views.back()}, {L"100%  \u00B7  Step " + n + L" of " + n}), 0u);
}

std::optional<FileId> FileIdOf(const std::wstring& path) {
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool read = ::GetFileInformationByHandle(file, &info);
  ::CloseHandle(file);
  if (!read) return std::nullopt;
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

}  // namespace e2e::install
