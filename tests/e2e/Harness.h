#pragma once
// Whole-program test helpers: start the real programs as a user would (through cmd.exe where
// console output matters), wait for them, and read back what they left behind.

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

namespace e2e {

struct RunResult {
  DWORD exitCode = 0;
  std::wstring output;              // console output, CR LF normalised to LF
  std::vector<std::wstring> lines;  // output split at line breaks (last empty piece dropped)
  bool timedOut = false;
};

// Folder of the programs under test (the folder of e2e_tests.exe).
std::wstring BinFolder();
std::wstring InstallerExe();
std::wstring UninstallerExe();
std::wstring AppExe();

// Runs `cmd.exe /c "<program> <arguments>"` and captures what it prints.
RunResult RunThroughCmd(const std::wstring& program, const std::wstring& arguments,
                        std::chrono::milliseconds timeout = std::chrono::seconds(120));
// Runs a whole command line as given (for example "cmd.exe /c <a registry value>") and
// captures what it prints.
RunResult RunCommandLine(const std::wstring& commandLine, std::chrono::milliseconds timeout = std::chrono::seconds(120));
// The same with folder as the started program's current folder (as a prompt opened there).
RunResult RunCommandLineIn(const std::wstring& folder, const std::wstring& commandLine,
                           std::chrono::milliseconds timeout = std::chrono::seconds(120));
// Starts a program directly (no console) and waits for its exit code.
RunResult RunDirect(const std::wstring& program, const std::wstring& arguments,
                    std::chrono::milliseconds timeout = std::chrono::seconds(120));

// Full: the rights of the test (an administrator's under Wine). Limited: the Administrators
// group only for denying, as in a UAC user's filtered token, so the program runs without rights.
enum class Rights { Full, Limited };

// A started process that is ended (if still running) when the object goes.
class Process {
 public:
  Process() = default;
  Process(const std::wstring& program, const std::wstring& arguments, Rights rights = Rights::Full);
  ~Process();
  Process(Process&& other) noexcept;
  Process& operator=(Process&&) = delete;
  Process(const Process&) = delete;
  DWORD Id() const { return id_; }
  bool Running() const;
  // Asks its windows to close; true when the process ended within the timeout.
  bool Close(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  DWORD Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));
  // Ends it at once, as a task manager would, and waits for its end.
  void Kill();

 private:
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
};

// A run that fails keeps the log it wrote in the temporary folder and names it in its last
// console line, "(!) Log file: <path>": that path, or empty text when the last line is another.
std::wstring KeptLog(const RunResult& r);
// The console lines before that last line (all of them when there is none).
std::vector<std::wstring> LinesBeforeLog(const RunResult& r);

// Waits until predicate() is true or the timeout passes; returns the last result.
template <typename Predicate>
bool WaitFor(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!predicate()) {
    if (std::chrono::steady_clock::now() > end) return predicate();
    ::Sleep(50);
  }
  return true;
}

std::wstring Env(const std::wstring& name);
std::wstring TempFolder();  // %TEMP% without trailing separator
// "<Windows>\Temp", where runs with administrator rights (every run under Wine) make their
// private folders; and the names there that start with prefix.
std::wstring SystemTempFolder();
std::vector<std::wstring> PrivateFolders(const std::wstring& prefix);
bool FileExists(const std::wstring& path);
bool DirectoryExists(const std::wstring& path);
std::vector<std::wstring> ListFolder(const std::wstring& folder);  // names, "." and ".." excluded
std::vector<std::wstring> ListFilesRecursive(const std::wstring& folder);  // relative paths with "\"
std::string ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, const std::string& bytes);
void RemoveTree(const std::wstring& path);  // test clean-up only

// Registry, 64-bit view. Missing values give std::nullopt-like empty results.
bool RegKeyExists(HKEY root, const std::wstring& key);
bool RegReadString(HKEY root, const std::wstring& key, const std::wstring& name, std::wstring& value);
bool RegReadDword(HKEY root, const std::wstring& key, const std::wstring& name, DWORD& value);
std::vector<std::wstring> RegValueNames(HKEY root, const std::wstring& key);  // enumeration order
void RegDeleteTree(HKEY root, const std::wstring& key);

// Puts the prefix back as a fresh system has it, as far as our programs touch it: install
// folders, data folder, uninstall records, desktop shortcuts, app registration, temp copies,
// logs kept in the temporary folder.
void ResetSystemState();

}  // namespace e2e
