#include "Harness.h"

#include <tlhelp32.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace e2e {
namespace {

std::wstring Utf8ToWide(const std::string& s) {
  if (s.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
  std::wstring out(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
  return out;
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find(L'\n', start);
    if (end == std::wstring::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Reads what the pipe holds now, without blocking.
void DrainPipe(HANDLE pipe, std::string& bytes) {
  DWORD available = 0;
  while (::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[4096];
    DWORD got = 0;
    if (!::ReadFile(pipe, buffer, std::min<DWORD>(available, sizeof(buffer)), &got, nullptr) || got == 0) break;
    bytes.append(buffer, got);
  }
}

RunResult Run(const std::wstring& commandLine, bool capture, std::chrono::milliseconds timeout,
              const std::wstring& folder = {}) {
  RunResult result;
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (capture) {
    if (!::CreatePipe(&readEnd, &writeEnd, &sa, 0)) throw std::runtime_error("CreatePipe failed");
    ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  }
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  if (capture) {
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = writeEnd;
    si.hStdError = writeEnd;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  }
  PROCESS_INFORMATION pi{};
  std::wstring line = commandLine;
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, capture, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &si, &pi)) {
    if (capture) {
      ::CloseHandle(readEnd);
      ::CloseHandle(writeEnd);
    }
    throw std::runtime_error("CreateProcess failed");
  }
  ::CloseHandle(pi.hThread);
  std::string bytes;
  const auto end = std::chrono::steady_clock::now() + timeout;
  if (capture) ::CloseHandle(writeEnd);
  for (;;) {
    if (capture) DrainPipe(readEnd, bytes);
    if (::WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) break;
    if (std::chrono::steady_clock::now() > end) {
      result.timedOut = true;
      ::TerminateProcess(pi.hProcess, 999);
      ::WaitForSingleObject(pi.hProcess, 5000);
      break;
    }
  }
  if (capture) {
    // Whatever is left once the process is gone (the pipe may still be held by a child it started).
    DrainPipe(readEnd, bytes);
    ::CloseHandle(readEnd);
  }
  ::GetExitCodeProcess(pi.hProcess, &result.exitCode);
  ::CloseHandle(pi.hProcess);
  std::wstring text = Utf8ToWide(bytes);
  text.erase(std::remove(text.begin(), text.end(), L'\r'), text.end());
  result.output = text;
  result.lines = SplitLines(text);
  return result;
}

std::wstring Quote(const std::wstring& s) { return L"\"" + s + L"\""; }

}  // namespace

std::wstring BinFolder() {
  wchar_t path[MAX_PATH];
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring p(path, n);
  return p.substr(0, p.find_last_of(L'\\'));
}
std::wstring InstallerExe() { return BinFolder() + L"\\TavsInstaller.exe"; }
std::wstring UninstallerExe() { return BinFolder() + L"\\TavsUninstaller.exe"; }
std::wstring AppExe() { return BinFolder() + L"\\PelinorDesktop.exe"; }

RunResult RunThroughCmd(const std::wstring& program, const std::wstring& arguments, std::chrono::milliseconds timeout) {
  const std::wstring tail = arguments.empty() ? L"" : L" " + arguments;
  // Wine's cmd does not always strip the outer quotes of /c ""program" args" (it then reports
  // exit 9009), so the program is quoted only when its path needs it.
  if (program.find(L' ') == std::wstring::npos) return Run(L"cmd.exe /c " + program + tail, true, timeout);
  return Run(L"cmd.exe /c \"" + Quote(program) + tail + L"\"", true, timeout);
}

RunResult RunCommandLine(const std::wstring& commandLine, std::chrono::milliseconds timeout) {
  return Run(commandLine, true, timeout);
}

RunResult RunCommandLineIn(const std::wstring& folder, const std::wstring& commandLine,
                           std::chrono::milliseconds timeout) {
  return Run(commandLine, true, timeout, folder);
}

std::wstring KeptLog(const RunResult& r) {
  const std::wstring prefix = L"(!) Log file: ";
  if (r.lines.empty() || r.lines.back().rfind(prefix, 0) != 0) return {};
  return r.lines.back().substr(prefix.size());
}

std::vector<std::wstring> LinesBeforeLog(const RunResult& r) {
  if (KeptLog(r).empty()) return r.lines;
  return std::vector<std::wstring>(r.lines.begin(), r.lines.end() - 1);
}

RunResult RunDirect(const std::wstring& program, const std::wstring& arguments, std::chrono::milliseconds timeout) {
  return Run(Quote(program) + (arguments.empty() ? L"" : L" " + arguments), false, timeout);
}

namespace {

// This process's token with the Administrators group for denying only; null when it cannot be made.
HANDLE LimitedToken() {
  HANDLE own = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE | TOKEN_QUERY | TOKEN_ASSIGN_PRIMARY, &own)) {
    return nullptr;
  }
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD size = sizeof(sid);
  HANDLE limited = nullptr;
  if (::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, sid, &size)) {
    SID_AND_ATTRIBUTES deny{sid, 0};
    if (!::CreateRestrictedToken(own, 0, 1, &deny, 0, nullptr, 0, nullptr, &limited)) limited = nullptr;
  }
  ::CloseHandle(own);
  return limited;
}

}  // namespace

Process::Process(const std::wstring& program, const std::wstring& arguments, Rights rights) {
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  std::wstring line = Quote(program) + (arguments.empty() ? L"" : L" " + arguments);
  if (rights == Rights::Limited) {
    HANDLE token = LimitedToken();
    const BOOL started = token != nullptr && ::CreateProcessAsUserW(token, nullptr, line.data(), nullptr, nullptr,
                                                                    FALSE, 0, nullptr, nullptr, &si, &pi);
    if (token != nullptr) ::CloseHandle(token);
    if (!started) throw std::runtime_error("cannot start the process without administrator rights");
  } else if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    throw std::runtime_error("cannot start the process");
  }
  ::CloseHandle(pi.hThread);
  process_ = pi.hProcess;
  id_ = pi.dwProcessId;
  ::WaitForInputIdle(process_, 10000);
}

Process::Process(Process&& other) noexcept : process_(other.process_), id_(other.id_) {
  other.process_ = nullptr;
  other.id_ = 0;
}

Process::~Process() {
  if (process_ == nullptr) return;
  if (Running()) {
    ::TerminateProcess(process_, 1);
    ::WaitForSingleObject(process_, 5000);
  }
  ::CloseHandle(process_);
}

bool Process::Running() const { return process_ != nullptr && ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool Process::Close(std::chrono::milliseconds timeout) {
  struct Target {
    DWORD id;
  } target{id_};
  ::EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        if (pid == reinterpret_cast<Target*>(lp)->id) ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&target));
  return ::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
}

void Process::Kill() {
  if (!Running()) return;
  ::TerminateProcess(process_, 1);
  ::WaitForSingleObject(process_, 5000);
}

DWORD Process::Wait(std::chrono::milliseconds timeout) {
  ::WaitForSingleObject(process_, static_cast<DWORD>(timeout.count()));
  DWORD code = 0;
  ::GetExitCodeProcess(process_, &code);
  return code;
}

std::wstring Env(const std::wstring& name) {
  wchar_t buffer[32768];
  const DWORD n = ::GetEnvironmentVariableW(name.c_str(), buffer, 32768);
  return std::wstring(buffer, n);
}

std::wstring TempFolder() {
  std::wstring t = Env(L"TEMP");
  while (!t.empty() && t.back() == L'\\') t.pop_back();
  return t;
}

std::wstring SystemTempFolder() {
  wchar_t windows[MAX_PATH + 1] = {};
  const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH + 1);
  return std::wstring(windows, length) + L"\\Temp";
}

std::vector<std::wstring> PrivateFolders(const std::wstring& prefix) {
  std::vector<std::wstring> names;
  for (const auto& name : ListFolder(SystemTempFolder())) {
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  return names;
}

bool FileExists(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> ListFolder(const std::wstring& folder) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW data;
  HANDLE h = ::FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (::FindNextFileW(h, &data));
  ::FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> ListFilesRecursive(const std::wstring& folder) {
  std::vector<std::wstring> out;
  std::function<void(const std::wstring&)> walk = [&](const std::wstring& rel) {
    const std::wstring base = rel.empty() ? folder : folder + L"\\" + rel;
    for (const auto& name : ListFolder(base)) {
      const std::wstring child = rel.empty() ? name : rel + L"\\" + name;
      if (DirectoryExists(folder + L"\\" + child)) {
        walk(child);
      } else {
        out.push_back(child);
      }
    }
  };
  walk(L"");
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open a file for reading");
  std::string bytes;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(h, buffer, sizeof(buffer), &got, nullptr) && got > 0) bytes.append(buffer, got);
  ::CloseHandle(h);
  return bytes;
}

void WriteFileBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a file");
  DWORD written = 0;
  ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  ::CloseHandle(h);
}

void RemoveTree(const std::wstring& path) {
  const DWORD a = ::GetFileAttributesW(path.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return;
  if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT)) {
    for (const auto& name : ListFolder(path)) RemoveTree(path + L"\\" + name);
    ::RemoveDirectoryW(path.c_str());
  } else if (a & FILE_ATTRIBUTE_DIRECTORY) {
    ::RemoveDirectoryW(path.c_str());  // a link: remove it, never what it points to
  } else {
    ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(path.c_str());
  }
}

bool RegKeyExists(HKEY root, const std::wstring& key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS) return false;
  ::RegCloseKey(h);
  return true;
}

bool RegReadString(HKEY root, const std::wstring& key, const std::wstring& name, std::wstring& value) {
  wchar_t buffer[8192];
  DWORD size = sizeof(buffer);
  DWORD type = 0;
  if (::RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND |
                                                              RRF_SUBKEY_WOW6464KEY,
                     &type, buffer, &size) != ERROR_SUCCESS) {
    return false;
  }
  value.assign(buffer, size / sizeof(wchar_t));
  while (!value.empty() && value.back() == L'\0') value.pop_back();
  return true;
}

bool RegReadDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD& value) {
  DWORD size = sizeof(value);
  return ::RegGetValueW(root, key.c_str(), name.c_str(), RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6464KEY, nullptr, &value,
                        &size) == ERROR_SUCCESS;
}

std::vector<std::wstring> RegValueNames(HKEY root, const std::wstring& key) {
  std::vector<std::wstring> names;
  HKEY h = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS) return names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[16384];
    DWORD n = 16384;
    if (::RegEnumValueW(h, i, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, n);
  }
  ::RegCloseKey(h);
  return names;
}

void RegDeleteTree(HKEY root, const std::wstring& key) {
  HKEY h = nullptr;
  if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &h) != ERROR_SUCCESS) return;
  ::RegDeleteTreeW(h, nullptr);
  ::RegCloseKey(h);
  ::RegDeleteKeyExW(root, key.c_str(), KEY_WOW64_64KEY, 0);
}

void ResetSystemState() {
  for (const wchar_t* var : {L"LOCALAPPDATA", L"PROGRAMFILES", L"APPDATA"}) {
    RemoveTree(Env(var) + L"\\Tavrin Software");
  }
  const std::wstring uninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelinor";
  const std::wstring modelKey = L"Software\\Classes\\AppUserModelId\\com.tavrinsoft.pelinordesktop";
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
    RegDeleteTree(root, uninstallKey);
    RegDeleteTree(root, modelKey);
  }
  for (const std::wstring& folder :
       {Env(L"USERPROFILE") + L"\\Desktop", Env(L"PUBLIC") + L"\\Desktop",
        Env(L"APPDATA") + L"\\Microsoft\\Windows\\Start Menu\\Programs",
        Env(L"PROGRAMDATA") + L"\\Microsoft\\Windows\\Start Menu\\Programs"}) {
    for (const auto& name : ListFolder(folder)) {
      if (name.rfind(L"Pelinor", 0) == 0) RemoveTree(folder + L"\\" + name);
    }
  }
  const std::wstring temp = TempFolder();
  for (const auto& name : ListFolder(temp)) {
    if (name.rfind(L"uninstaller_temp_", 0) == 0 || name.rfind(L"TavsInstaller_", 0) == 0 ||
        name.rfind(L"TavsUninstaller_", 0) == 0) {
      RemoveTree(temp + L"\\" + name);
    }
  }
  RemoveTree(temp + L"\\tavrinsoft");
  for (const wchar_t* prefix : {L"tavs-uninstall-", L"tavs-installer-"}) {
    for (const auto& name : PrivateFolders(prefix)) RemoveTree(SystemTempFolder() + L"\\" + name);
  }
}

}  // namespace e2e
