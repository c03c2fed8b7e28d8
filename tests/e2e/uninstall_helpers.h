#pragma once
// What the uninstaller's whole-program tests watch: the temporary copy it starts of itself
// (seen while it runs, with its command line and exit code) and what an installation leaves.

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Harness.h"

namespace e2e::uninstall {

// Watches the process list from its creation on for the first program whose file name starts
// with prefix (letter case ignored) and follows it to its end.
class CopyWatcher {
 public:
  explicit CopyWatcher(std::wstring prefix);
  ~CopyWatcher();
  CopyWatcher(const CopyWatcher&) = delete;
  CopyWatcher& operator=(const CopyWatcher&) = delete;

  // True when such a program was seen and has ended within the timeout.
  bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(90));
  // True when such a program was seen (it may still run).
  bool WaitForStart(std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // Valid once the program was seen:
  std::wstring path;         // full path of its executable
  std::wstring commandLine;  // as the process received it
  DWORD id = 0;
  // Valid once it ended:
  DWORD exitCode = 0;
  std::chrono::steady_clock::time_point endedAt;

 private:
  void Watch();
  std::wstring prefix_;
  std::vector<DWORD> earlier_;
  std::atomic<bool> seen_{false}, ended_{false}, stop_{false};
  std::thread thread_;
};

// The arguments a temporary copy received, with what a waiting hand-over puts before the given
// ones ("--report-to <id>" from Uninstall.exe, "--log <file>" of the run's log) taken apart.
struct CopyArguments {
  std::wstring reportTo;  // empty when absent
  std::wstring log;       // empty when absent
  std::vector<std::wstring> rest;  // the other arguments, in order, program name dropped
};
CopyArguments SplitCopyArguments(const std::wstring& commandLine);

// The command line of a running process, read from its own memory; empty when it cannot be read.
std::wstring ProcessCommandLine(HANDLE process);

// Files named uninstaller_temp_* in the temporary folder, and the private folders
// "<Windows>\Temp\tavs-uninstall-*" that elevated runs write their copies into.
std::vector<std::wstring> TemporaryCopies();

// The data folder of the application (without trailing separator).
std::wstring AppDataDir();
// The icon file of the app user model registration.
std::wstring RegistrationIconFile();

// Ends every program whose file name starts with "uninstaller_temp_" (test clean-up).
void EndTemporaryCopies();

// The host's name of a Wine path; empty when not under Wine.
std::string UnixName(const std::wstring& path);

// A folder link at link to target made as a symbolic link of the host's file system: Wine 8
// makes no links through Win32 but shows host links as linked folders. False when not under Wine.
bool MakeHostLink(const std::wstring& link, const std::wstring& target);
// The same for a link to a file.
bool MakeHostFileLink(const std::wstring& link, const std::wstring& target);
// Wine 8 cannot remove a host link through Win32 either.
void RemoveHostLink(const std::wstring& link);

// Registers the application for the current user the way the installer does, pointing at dir.
void RegisterForUser(const std::wstring& dir);

}  // namespace e2e::uninstall
