#include "setup/RunLog.h"

#include <windows.h>

#include "localization/AppLocalizationsGlobal.h"
#include "setup/Console.h"
#include "setup/logic/InstallerConfig.h"
#include "setup/logic/InstallerShared.h"
#include "setup/logic/SwitchNames.h"
#include "system/CommandLine.h"
#include "system/Console_win.h"
#include "system/Files_win.h"
#include "system/Log_win.h"
#include "system/ProcessExit.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace setup {
namespace {

bool g_temporary = false;
// A --log file that could not be opened: its name and the system's reason, told once the
// language is known (RefuseUnopenedLog).
struct TUnopenedLog {
  bool refused = false;
  std::u16string given;
  std::u16string reason;
} g_unopened;

std::u16string AbsolutePath(const std::u16string& path) {
  const DWORD size = ::GetFullPathNameW(tvr::W(path), 0, nullptr, nullptr);
  if (size == 0) return path;
  std::wstring buffer(size, L'\0');
  const DWORD length = ::GetFullPathNameW(tvr::W(path), size, buffer.data(), nullptr);
  return length == 0 || length >= size ? path : tvr::FromW(buffer.c_str(), length);
}

std::u16string UserName() {
  wchar_t name[257] = {};
  DWORD size = 257;
  return ::GetUserNameW(name, &size) ? tvr::FromW(name) : u"(unknown)";
}

std::u16string TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
  return length == 0 || length > MAX_PATH ? std::u16string() : tvr::FromW(folder, length);
}

// Codes of a run that did what was asked: done, or restarted itself (the new process logs on).
bool Succeeded(int exitCode) { return exitCode == 0 || exitCode == 3 || exitCode == 4; }

void EndRunLog() {
  const int code = tvr::NotedExitCode();
  tvr::WriteLog(u"Exit code " + tvr::IntToText(code));
  const std::u16string file = tvr::LogPath();
  if (g_temporary && !file.empty() && Succeeded(code)) {
    tvr::DeleteLog();
    return;
  }
  tvr::CloseLog();
  if (!g_temporary || file.empty()) return;
  if (!tvr::sysconsole::ConsoleCalled()) return;
  try {
    tvr::sysconsole::QuickOutput(u"(!) Log file: " + file);
  } catch (...) {
    // No console after all.
  }
}

}  // namespace

void OpenRunLog(std::u16string_view programName) {
  g_temporary = !tvr::HasParameter(kLogSwitch);
  if (!g_temporary) {
    const std::u16string given = tvr::GetParameter(kLogSwitch);
    DWORD error = ERROR_INVALID_NAME;
    if (given.empty() || !tvr::OpenLog(AbsolutePath(given), error)) {
      g_unopened = {true, given, tvr::Utf8ToUtf16(tvr::SystemErrorText(error))};
    }
  } else {
    const std::u16string folder = TemporaryFolder();
    DWORD error = 0;
    const std::u16string name = tvr::LogFileName(programName, tvr::LocalLogTime());
    // The process id keeps two runs started in the same second apart.
    // A new file: never one another program made under that name beforehand.
    if (folder.empty() || !tvr::OpenLog(folder + name.substr(0, name.size() - 4) + u"_" +
                                            tvr::IntToText(::GetCurrentProcessId()) + u".log",
                                        error, true)) {
      g_temporary = false;  // no log, and nothing to name or delete at the end
    }
  }
  tvr::AddFinaliser(EndRunLog);
  Log(std::u16string(programName) + u" " + InstallerVersion.ToString() + u" for " + std::u16string(config::CompleteName) +
      u" " + config::AppVersion.ToString() + u" started");
  Log(u"Program: " + tvr::OwnExecutablePath());
  Log(u"Arguments: " + tvr::GetRelaunchLine());
  Log(u"User: " + UserName() + (tvr::IsAdministrator() ? u", with administrator rights" : u", without administrator rights"));
}

void RefuseUnopenedLog() {
  if (!g_unopened.refused) return;
  FailStart(FormatOne(tvr::languages::Translate(u"logopen_text", u"DIALOGS"), g_unopened.given) + u" (" +
                g_unopened.reason + u")",
            TExitCode::BadArgument);
}

void Log(std::u16string_view text) { tvr::WriteLog(text); }

void LogLanguage() {
  const auto& manager = tvr::languages::GlobalLanguageManager;
  Log(u"Language: " + (manager ? tvr::languages::LanguageCode(manager->GetLanguage()) : u"(none)"));
}

std::u16string LogSwitch(bool shareTemporary) {
  const std::u16string file = tvr::LogPath();
  if (file.empty() || (g_temporary && !shareTemporary)) return {};
  return SwitchArgument(kLogSwitch) + u" " + tvr::QuoteArgument(file) + u" ";
}

}  // namespace setup
