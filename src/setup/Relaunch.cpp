#include "setup/Relaunch.h"

#include <windows.h>

#include "setup/logic/SelfDelete.h"
#include "system/CommandLine.h"
#include "system/PathTemplates.h"
#include "system/ProcessExit.h"
#include "system/Random_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"
#include "ui/Dialogs.h"

namespace installer {
namespace {

std::u16string OwnExecutable() { return tvr::GetParameterAt(0); }

// A file name the interpreter would expand ("setup %X%.exe") is changed to one it cannot first:
// a running program's file may be renamed within its folder. Unchanged when that fails.
std::u16string NameTheInterpreterCannotExpand(const std::u16string& file) {
  if (tvr::ExtractFileName(file).find(u'%') == std::u16string::npos) return file;
  const std::u16string renamed = tvr::IncludeTrailingPathDelimiter(tvr::ExtractFileDir(file)) + u"~deleting_" +
                                 tvr::RandomString(8, tvr::RandomLower | tvr::RandomDigits) + u".exe";
  return ::MoveFileW(tvr::W(file), tvr::W(renamed)) ? renamed : file;
}

}  // namespace

void RestartInstaller(std::u16string prefix, bool elevated) {
  if (!prefix.empty()) prefix += u' ';
  const std::u16string parameters = prefix + u"--force " + tvr::GetRelaunchLine();
  if (elevated) {
    tvr::ShellRun(OwnExecutable(), true, parameters, true, u"");
  } else {
    tvr::StartProgram(OwnExecutable(), true, parameters, u"");
  }
  ::Sleep(500);
  tvr::Halt(elevated ? 3 : 4);
}

void HandOverToTemporaryCopy(const std::u16string& copy, const std::u16string& folder) {
  if (!tvr::StartProgram(copy, true, u"--auto-delete " + tvr::GetRelaunchLine(), folder)) {
    const DWORD error = ::GetLastError();
    ::DeleteFileW(tvr::W(copy));
    vexa::FatalError(u"Cannot start the uninstaller copy: " + tvr::Utf8ToUtf16(tvr::SystemErrorText(error)), 12);
  }
  ::Sleep(500);
  tvr::Halt(0);
}

void StartSelfDelete(std::u16string_view interpreterSwitch, const std::u16string& file) {
  wchar_t system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  const auto command = SelfDeleteFor(NameTheInterpreterCannotExpand(file), tvr::FromW(system, length),
                                     tvr::ExpandPathVariables(u"%SYSTEMROOT%"), interpreterSwitch);
  if (command) tvr::StartProgram(command->program, false, command->parameters, command->directory);
}

}  // namespace installer
