/*
 * Lets a windowed program print to the console of the shell that started it. QuickOutput attaches
 * on first use through Connect, which looks up the parent process and accepts it by file name
 * unless forced. The g_attached flag carries the state between calls, and Disconnect clears it so
 * that a later call can connect again.
 */
#include <windows.h>
#include <tlhelp32.h>

#include <stdexcept>
#include <string>

#include "system/Console_win.h"
#include "system/Handle_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace tvr {
namespace {

bool g_attached = false;

// Writes to a real console as UTF-16, and as UTF-8 bytes to a pipe or file.
bool WriteLine(const std::u16string& text) {
  HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  static UniqueFileHandle conout;
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    // The handle is static and reused by later calls; while it is empty, each call tries to open
    // it again.
    if (!conout) {
      conout.reset(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, 0, nullptr));
    }
    out = conout.get();
    if (out == INVALID_HANDLE_VALUE) return false;
  }
  const std::u16string line = text + u"\r\n";
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle, which is how redirected output is told
  // apart.
  if (::GetConsoleMode(out, &mode)) {
    DWORD written = 0;
    return ::WriteConsoleW(out, W(line), static_cast<DWORD>(line.size()), &written, nullptr) != 0;
  }
  const std::string bytes = Utf16ToUtf8(line);
  DWORD written = 0;
  return ::WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
         written == bytes.size();
}

}  // namespace

std::u16string sysconsole::GetParentProcessName() {
  UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return {};
  PROCESSENTRY32W entry{};
  // Process32FirstW fails unless dwSize is set beforehand.
  entry.dwSize = sizeof(entry);
  const DWORD self = ::GetCurrentProcessId();
  bool found = false;
  // The parent's id is found only in the snapshot entry of this process, so the list is walked
  // until that entry turns up.
  for (BOOL ok = ::Process32FirstW(snapshot.get(), &entry); ok; ok = ::Process32NextW(snapshot.get(), &entry)) {
    if (entry.th32ProcessID == self) {
      found = true;
      break;
    }
  }
  if (!found) return {};
  UniqueHandle parent(::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, entry.th32ParentProcessID));
  if (!parent) return {};
  // QueryFullProcessImageNameW gives the same path as the main module's file name and is
  // available without psapi.
  wchar_t buffer[4096] = {};
  DWORD size = 4096;
  if (!::QueryFullProcessImageNameW(parent.get(), 0, buffer, &size)) return {};
  return FromW(buffer);
}

bool sysconsole::ConsoleCalled() {
  std::u16string path = GetParentProcessName();
  // A parent that has exited or cannot be opened counts as no console.
  if (path.empty()) return false;
  ::CharLowerBuffW(W(path.data()), static_cast<DWORD>(path.size()));
  const size_t slash = path.rfind(u'\\');
  const std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  return name == u"cmd.exe" || name == u"powershell.exe";
}

// True only for the call that attaches. A repeated call returns false, which is why QuickOutput
// tests g_attached first.
bool sysconsole::Connect(bool force) {
  if (g_attached) return false;
  const bool called = ConsoleCalled();
  if (force || called) {
    ::AttachConsole(ATTACH_PARENT_PROCESS);
    g_attached = true;
    return true;
  }
  return false;
}

void sysconsole::Disconnect() {
  g_attached = false;
  ::FreeConsole();
}

void sysconsole::QuickOutput(const std::u16string& text) {
  if (g_attached || Connect(false)) {
    if (!WriteLine(text)) throw std::runtime_error("I/O error: cannot write to the console");
  }
}

}  // namespace tvr
