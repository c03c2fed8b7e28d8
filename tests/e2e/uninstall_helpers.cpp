#include "uninstall_helpers.h"

#include <objbase.h>
#include <winternl.h>

#include <algorithm>

#include "system/AppRegistration_win.h"
#include "system/CommandLine.h"
#include "system/Processes_win.h"
#include "system/WinText_win.h"

namespace e2e::uninstall {
namespace {

// Both lengths passed are the prefix's, so only the head of text is compared; the size check
// before it keeps that read inside a shorter text.
bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() &&
         ::CompareStringOrdinal(text.c_str(), static_cast<int>(prefix.size()), prefix.c_str(),
                                static_cast<int>(prefix.size()), TRUE) == CSTR_EQUAL;
}

std::wstring Wide(const std::u16string& s) { return std::wstring(tvr::W(s), s.size()); }

// Widens byte by byte, which is right for ASCII only: a character of several bytes would become
// several characters.
std::wstring WideAscii(const std::string& s) { return std::wstring(s.begin(), s.end()); }

bool IsLink(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would
  // count as a link.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

CopyArguments SplitCopyArguments(const std::wstring& commandLine) {
  CopyArguments out;
  const std::vector<std::u16string> parts = tvr::SplitCommandLine(tvr::FromW(commandLine));
  // Starts at 1 to drop the program name. For "copy.exe --report-to 7 --silent", reportTo becomes
  // "7" and rest holds only "--silent".
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::wstring part = Wide(parts[i]);
    // An option in last place has no value and goes to rest, as does a repeat of one already
    // filled.
    const bool valued = i + 1 < parts.size();
    if (part == L"--report-to" && valued && out.reportTo.empty()) {
      out.reportTo = Wide(parts[++i]);
    } else if (part == L"--log" && valued && out.log.empty()) {
      out.log = Wide(parts[++i]);
    } else {
      out.rest.push_back(part);
    }
  }
  return out;
}

CopyWatcher::CopyWatcher(std::wstring prefix) : prefix_(std::move(prefix)) {
  // A copy left running by an earlier test is not the one this test waits for.
  for (const auto& p : tvr::GetProcessList()) earlier_.push_back(p.PID);
  // Started once earlier_ is complete, since Watch reads that list without a lock.
  thread_ = std::thread([this] { Watch(); });
}

CopyWatcher::~CopyWatcher() {
  // Both loops in Watch test this flag between short waits, so the join returns soon even if no
  // program appeared or it still runs. Destroying a thread that was not joined would end the whole
  // test program.
  stop_ = true;
  thread_.join();
}

void CopyWatcher::Watch() {
  HANDLE process = nullptr;
  while (!stop_ && process == nullptr) {
    for (const auto& p : tvr::GetProcessList()) {
      if (!StartsWithNoCase(Wide(p.Module), prefix_)) continue;
      if (std::find(earlier_.begin(), earlier_.end(), p.PID) != earlier_.end()) continue;
      // SYNCHRONIZE is for the waits, the query right for the path and exit code, and the read
      // right for the command line in the process's memory.
      process = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, p.PID);
      if (process == nullptr) continue;
      id = p.PID;
      wchar_t buffer[MAX_PATH * 4];
      DWORD size = MAX_PATH * 4;
      if (::QueryFullProcessImageNameW(process, 0, buffer, &size)) path.assign(buffer, size);
      // Right after its creation the process's parameters may not be readable yet.
      for (int tries = 0; tries < 100 && commandLine.empty(); ++tries) {
        // At most 100 tries with 5 ms between them, about half a second; after that the command
        // line stays empty and the watch goes on.
        commandLine = ProcessCommandLine(process);
        if (commandLine.empty()) ::Sleep(5);
      }
      // Set after id, path and commandLine: a thread that sees true here also sees those values.
      seen_ = true;
      break;
    }
    if (process == nullptr) ::Sleep(10);
  }
  if (process == nullptr) return;
  while (!stop_ && ::WaitForSingleObject(process, 20) == WAIT_TIMEOUT) {
  }
  // The loop also ends on stop_. Only a signalled handle means the program ended; otherwise ended_
  // stays false.
  if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
    endedAt = std::chrono::steady_clock::now();
    ::GetExitCodeProcess(process, &exitCode);
    ended_ = true;
  }
  ::CloseHandle(process);
}

bool CopyWatcher::WaitForEnd(std::chrono::milliseconds timeout) {
  return WaitFor([this] { return ended_.load(); }, timeout);
}

bool CopyWatcher::WaitForStart(std::chrono::milliseconds timeout) {
  return WaitFor([this] { return seen_.load(); }, timeout);
}

// Follows the addresses from the basic information to the PEB, then to the parameters, then to the
// text. They are valid only in the other process, hence a ReadProcessMemory at each step.
std::wstring ProcessCommandLine(HANDLE process) {
  using QueryFn = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
  const auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  PROCESS_BASIC_INFORMATION basic{};
  if (query == nullptr || query(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) != 0) return {};
  PEB peb{};
  RTL_USER_PROCESS_PARAMETERS parameters{};
  if (!::ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), nullptr) ||
      !::ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof(parameters), nullptr)) {
    return {};
  }
  // Length counts bytes without a terminator: 26 bytes make 13 characters.
  std::wstring line(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
  if (!::ReadProcessMemory(process, parameters.CommandLine.Buffer, line.data(), parameters.CommandLine.Length, nullptr))
    return {};
  return line;
}

std::string UnixName(const std::wstring& path) {
  using UnixNameFn = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<UnixNameFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
  // Only Wine exports this function; on Windows the pointer is null and the result empty.
  char* name = unixName ? unixName(path.c_str()) : nullptr;
  if (name == nullptr) return {};
  std::string text = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return text;
}

void EndTemporaryCopies() {
  for (const auto& p : tvr::GetProcessList()) {
    if (StartsWithNoCase(Wide(p.Module), L"uninstaller_temp_")) tvr::TerminateProcessByID(p.PID, 1);
  }
  // Termination finishes after the call returns, and a running program's file cannot be deleted,
  // so this waits until no copy is listed.
  WaitFor([] {
    for (const auto& p : tvr::GetProcessList()) {
      if (StartsWithNoCase(Wide(p.Module), L"uninstaller_temp_")) return false;
    }
    return true;
  });
}

std::vector<std::wstring> TemporaryCopies() {
  std::vector<std::wstring> copies;
  for (const auto& name : ListFolder(TempFolder())) {
    if (StartsWithNoCase(name, L"uninstaller_temp_")) copies.push_back(name);
  }
  // An elevated run's copies, each in a private folder of its own (the folder counts too).
  for (const auto& folder : PrivateFolders(L"tavs-uninstall-")) copies.push_back(folder);
  return copies;
}

std::wstring AppDataDir() { return Env(L"APPDATA") + L"\\Tavrin Software\\Pelinor Desktop"; }

std::wstring RegistrationIconFile() {
  return Env(L"LOCALAPPDATA") + L"\\Microsoft\\Windows\\Notifications\\ActionCenter\\com.tavrinsoft.pelinordesktop.ico";
}

namespace {

// Starts a host program under Wine and forgets it. Wine fills PROCESS_INFORMATION with junk for
// a host program (no process handle, a stray "handle" value): closing those values once closed
// a registry root handle of this process, after which no registry write of a later test arrived.
void StartHostProgram(const std::wstring& program, const std::wstring& arguments) {
  // The program's bare name becomes its first argument. CreateProcessW may write to the command
  // line, so it gets a buffer of its own.
  std::wstring line = program.substr(program.find_last_of(L'\\') + 1) + L" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION ignored{};
  ::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &ignored);
}

// A host program: from the sealed prefix's own copies (it has no drive that reaches the host),
// else from the host's /bin.
std::wstring HostTool(const std::wstring& name) {
  const std::wstring sealed = L"C:\\tavs-host-tools\\" + name;
  // The fallback path is returned unchecked; MakeHostLink tests that the tool exists before using
  // it.
  return FileExists(sealed) ? sealed : L"Z:\\bin\\" + name;
}

}  // namespace

bool MakeHostLink(const std::wstring& link, const std::wstring& target) {
  // The link does not exist yet: its folder's host name, then its own name.
  const size_t cut = link.find_last_of(L'\\');
  const std::string folder = UnixName(link.substr(0, cut)), to = UnixName(target);
  const std::wstring name = link.substr(cut + 1);
  if (folder.empty() || to.empty() || !FileExists(HostTool(L"ln"))) return false;
  StartHostProgram(HostTool(L"ln"), L"-s \"" + WideAscii(to) + L"\" \"" + WideAscii(folder) + L"/" + name + L"\"");
  // There is no usable process handle to wait on, so the link's appearance is the only sign of
  // success.
  return WaitFor([&] { return IsLink(link); }, std::chrono::seconds(5));
}

bool MakeHostFileLink(const std::wstring& link, const std::wstring& target) {
  const size_t cut = link.find_last_of(L'\\');
  const std::string folder = UnixName(link.substr(0, cut)), to = UnixName(target);
  if (folder.empty() || to.empty() || !FileExists(HostTool(L"ln"))) return false;
  StartHostProgram(HostTool(L"ln"),
                   L"-s \"" + WideAscii(to) + L"\" \"" + WideAscii(folder) + L"/" + link.substr(cut + 1) + L"\"");
  // Wine shows a link to a file as the file it leads to.
  return WaitFor([&] { return FileExists(link); }, std::chrono::seconds(5));
}

void RemoveHostLink(const std::wstring& link) {
  const std::string name = UnixName(link);
  if (name.empty()) return;
  // Without a recursive option, rm takes away the link itself and leaves the target folder's
  // contents alone.
  StartHostProgram(HostTool(L"rm"), L"\"" + WideAscii(name) + L"\"");
  WaitFor([&] { return ::GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; }, std::chrono::seconds(5));
}

// dir must end with a backslash, because the program's name is appended to it directly.
void RegisterForUser(const std::wstring& dir) {
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  tvr::TAppRegistration registration;
  const std::u16string folder(reinterpret_cast<const char16_t*>(dir.c_str()), dir.size());
  registration.SetAppUserModelID(u"com.tavrinsoft.pelinordesktop");
  registration.SetAppName(u"Pelinor");
  registration.SetAppExecutable(folder + u"PelinorDesktop.exe");
  registration.SetAppStartingDirectory(folder);
  registration.RegisterApp(false);
}

}  // namespace e2e::uninstall
