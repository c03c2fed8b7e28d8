#pragma once
// Shared pieces of the system-service tests: the helper program, started processes, a
// throwaway folder, waiting for a condition.

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "system/Files_win.h"
#include "system/Handle_win.h"
#include "system/Random_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

// Tests use the text bridge unqualified.
using tvr::W;

namespace systest {

inline std::u16string BinFolder() { return tvr::ExtractFileDir(tvr::OwnExecutablePath()); }
inline std::u16string HelperPath() { return BinFolder() + u"\\sys_helper.exe"; }

// A started process, ended and closed when the test is done.
struct Started {
  tvr::UniqueHandle process;
  DWORD pid = 0;
  Started() = default;
  Started(Started&&) = default;
  Started& operator=(Started&&) = default;
  ~Started() {
    if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(process.get(), 99);
      ::WaitForSingleObject(process.get(), 5000);
    }
  }
  // Exit code after waiting; STILL_ACTIVE when it did not end in time.
  DWORD Wait(DWORD ms = 20000) const {
    ::WaitForSingleObject(process.get(), ms);
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(process.get(), &code);
    return code;
  }
};

inline Started Start(const std::u16string& exe, const std::u16string& arguments) {
  std::u16string commandLine = u"\"" + exe + u"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION info{};
  Started started;
  if (::CreateProcessW(W(exe), W(commandLine.data()), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    ::CloseHandle(info.hThread);
    started.process.reset(info.hProcess);
    started.pid = info.dwProcessId;
  }
  return started;
}

inline bool WaitFor(const std::function<bool()>& condition, int ms = 15000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

// A fresh folder below the temporary folder.
inline std::u16string NewTempFolder(const std::u16string& label) {
  wchar_t temp[MAX_PATH + 1];
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
  const std::u16string folder = tvr::FromW(temp, length) + u"tavs-" + label + u"-" + tvr::RandomString(8, 7);
  ::CreateDirectoryW(W(folder), nullptr);
  return folder;
}

inline bool WriteFileText(const std::u16string& path, const std::string& text) {
  tvr::UniqueFileHandle file(
      ::CreateFileW(W(path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  return file && ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// The file's bytes; empty when it cannot be read.
inline std::string ReadFileText(const std::u16string& path) {
  tvr::UniqueFileHandle file(::CreateFileW(W(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  std::string text(4096, '\0');
  DWORD read = 0;
  if (!file || !::ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &read, nullptr)) return {};
  text.resize(read);
  return text;
}

// The names in a folder, sorted ("." and ".." left out).
inline std::vector<std::u16string> ListNames(const std::u16string& folder) {
  std::vector<std::u16string> names;
  WIN32_FIND_DATAW data;
  const HANDLE find = ::FindFirstFileW(W(folder + u"\\*"), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::u16string name = tvr::FromW(data.cFileName);
    if (name != u"." && name != u"..") names.push_back(name);
  } while (::FindNextFileW(find, &data));
  ::FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

inline bool Exists(const std::u16string& path) { return ::GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES; }

}  // namespace systest
