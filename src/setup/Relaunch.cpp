#include "setup/Relaunch.h"

#include <windows.h>

#include <exception>

#include "localization/AppLocalizationsGlobal.h"
#include "setup/Console.h"
#include "setup/EndRun.h"
#include "setup/HandOverReport.h"
#include "setup/RunLog.h"
#include "setup/TemporaryCopy.h"
#include "setup/logic/InstallPath.h"
#include "setup/logic/RunEnd.h"
#include "setup/logic/SelfDelete.h"
#include "setup/logic/SwitchNames.h"
#include "system/CommandLine.h"
#include "system/Console_win.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/Random_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/Version.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace setup {
namespace {

// The full path (argument 0 may be relative or cut short); past MAX_PATH, which no program can be
// started by, its short (8.3) form where the volume keeps one.
std::u16string OwnExecutable() {
  const std::u16string path = tvr::OwnExecutablePath();
  if (path.size() <= kMaxPlainPath) return path;
  std::u16string shortPath(32768, u'\0');
  const DWORD length = ::GetShortPathNameW(tvr::W(tvr::ExtendedPath(path)), tvr::W(shortPath.data()),
                                           static_cast<DWORD>(shortPath.size()));
  if (length == 0 || length >= shortPath.size()) return path;
  shortPath.resize(length);
  if (tvr::StartsWith(shortPath, u"\\\\?\\")) shortPath.erase(0, 4);
  return shortPath.size() <= kMaxPlainPath ? shortPath : path;
}

// A path the interpreter cannot take ("%" in it, or past MAX_PATH) is changed to one it can: a
// running program's file may be moved on its volume, within its folder or up to the nearest
// folder whose path has neither. Unchanged when that fails.
std::u16string PathTheInterpreterCanTake(const std::u16string& file) {
  if (InterpreterCanTake(file)) return file;
  const std::u16string name = u"~deleting_" + tvr::RandomString(8, tvr::RandomLower | tvr::RandomDigits) + u".exe";
  for (const std::u16string& folder : FoldersTheInterpreterCanTake(file, name.size())) {
    if (::MoveFileW(tvr::W(tvr::ExtendedPath(file)), tvr::W(folder + name))) return folder + name;
  }
  return file;
}

}  // namespace

void RestartInstaller(std::u16string prefix, bool elevated) {
  if (!prefix.empty()) prefix += u' ';
  // The log by its full path: an elevated process starts in another folder.
  const std::u16string parameters = prefix + LogSwitch(false) + SwitchArgument(kForceSwitch) + u" " + tvr::GetRelaunchLine();
  // Started in the system folder: a folder it inherited could be the install folder.
  const std::u16string folder = tvr::SystemFolder();
  if (elevated) {
    tvr::ShellRun(OwnExecutable(), true, parameters, true, folder);
  } else {
    const tvr::UniqueHandle process = tvr::StartProgramProcess(OwnExecutable(), true, parameters, folder);
    // A copy that a program waits for hands that wait on to its new process.
    if (process && tvr::HasParameter(kReportToSwitch)) {
      try {
        NoteRestartToWaitingProgram(static_cast<uint32_t>(tvr::StrToIntStrict(tvr::GetParameter(kReportToSwitch))),
                                    ::GetProcessId(process.get()));
      } catch (const std::exception&) {
        // No such waiting program: nothing to tell.
      }
    }
  }
  ::Sleep(500);
  EndRun(elevated ? TExitCode::RestartedElevated : TExitCode::Restarted);
}

void HandOverToTemporaryCopy(const std::u16string& copy, const std::u16string& folder, THandOver how,
                             const std::u16string& switches) {
  THandOverWait report;
  std::u16string parameters = SwitchArgument(kAutoDeleteSwitch) + u" ";
  if (how == THandOver::WaitForReport && report.Create()) {
    parameters += SwitchArgument(kReportToSwitch) + u" " + tvr::IntToText(::GetCurrentProcessId()) + u" ";
  }
  if (!switches.empty()) parameters += switches + u" ";
  parameters += LogSwitch(how != THandOver::Detached) + tvr::GetRelaunchLine();
  tvr::UniqueHandle process;
  {
    // Nobody writes to, renames or deletes the file between its check and its start.
    const tvr::UniqueFileHandle held(
        ::CreateFileW(tvr::W(copy), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (held) process = tvr::StartProgramProcess(copy, true, parameters, folder);
  }
  if (!process) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(tvr::W(copy));
    if (IsTemporaryCopyFolder(folder)) ::RemoveDirectoryW(tvr::W(folder));
    FailStart(tvr::languages::Translate(u"startcopy_text", u"DIALOGS") + u" " +
                  tvr::Utf8ToUtf16(tvr::SystemErrorText(error)),
              TExitCode::CannotStart);
  }
  Log(u"Handed over to " + copy);
  if (how == THandOver::Detached) {
    ::Sleep(500);
    throw TRunEnd(TExitCode::Success);
  }
  std::u16string line;
  const int code = report.Wait(process.get(), line);
  Log(u"The uninstaller copy ended the uninstall with exit code " + tvr::IntToText(code));
  // The copy has logged it already: only the console of the prompt that waits gets it.
  if (!line.empty()) {
    try {
      tvr::sysconsole::QuickOutput(line);
    } catch (...) {
      // The prompt has gone; the log holds the line.
    }
  }
  throw TRunEnd(code);
}

void StartSelfDelete(const std::u16string& file, const std::u16string& folder) {
  const std::u16string system = tvr::SystemFolder();
  if (system.empty()) return;
  const auto command = SelfDeleteFor(PathTheInterpreterCanTake(file), system, folder);
  if (command) tvr::StartProgram(command->program, false, command->parameters, command->directory, true);
}

}  // namespace setup
