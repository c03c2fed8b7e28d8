#include "installer/Finish.h"

#include <windows.h>
#include <shellapi.h>

#include "installer/logic/AppInfo.h"
#include "installer/logic/SelfDelete.h"
#include "system/CommandLine.h"
#include "system/Console_win.h"
#include "system/Files_win.h"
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

bool g_consoleCalled = false;
HWND g_mainWindow = nullptr;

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

void NoteConsoleCalled() { g_consoleCalled = tvr::sysconsole::ConsoleCalled(); }

void ConsoleLog(const std::u16string& text) {
  if (g_consoleCalled) tvr::sysconsole::QuickOutput(text);
}

void SetMainWindow(void* hwnd) { g_mainWindow = static_cast<HWND>(hwnd); }

void ShowHelpText(std::u16string_view helpText) {
  if (tvr::sysconsole::ConsoleCalled()) {
    for (const auto& line : tvr::Split(helpText, u'\r')) tvr::sysconsole::QuickOutput(line);
    tvr::sysconsole::Disconnect();
  } else {
    vexa::ShowMessageDialog(u"Help", std::u16string(helpText), {vexa::TMsgDlgBtn::mbOK});
  }
  tvr::Halt(0);
}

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

void OpenThroughExplorer(const std::u16string& path) {
  const std::u16string quoted = u"\"" + path + u"\"";
  // By full path: a bare name is looked for beside the installer (a downloads folder) first.
  wchar_t windows[MAX_PATH] = {};
  const UINT length = ::GetWindowsDirectoryW(windows, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  const std::wstring explorer = std::wstring(windows, length) + L"\\explorer.exe";
  ::ShellExecuteW(nullptr, L"open", explorer.c_str(), tvr::W(quoted), nullptr, SW_SHOWNORMAL);
}

void RunFinishAction() {
  if (FinishAction == 1) {
    ExitInstaller();
  } else if (FinishAction == 2) {
    const std::u16string exe = AppInfo.Calculate_RunURI();
    if (!exe.empty()) {
      const std::u16string dir = tvr::FileExists(exe) ? tvr::ExtractFileDir(exe) : u"";
      if (IsAdmin) {
        OpenThroughExplorer(exe);
      } else {
        tvr::ShellRun(exe, true, u"", false, dir);
      }
      ::Sleep(500);
    }
    ExitInstaller();
  }
}

void StartSelfDelete(std::u16string_view interpreterSwitch, const std::u16string& file) {
  wchar_t system[MAX_PATH] = {};
  const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return;
  const auto command = SelfDeleteFor(NameTheInterpreterCannotExpand(file), tvr::FromW(system, length),
                                     tvr::ExpandPathVariables(u"%SYSTEMROOT%"), interpreterSwitch);
  if (command) tvr::StartProgram(command->program, false, command->parameters, command->directory);
}

void ExitInstaller() {
  ExitStarted = true;
  if (AutoDelete) {
    StartSelfDelete(u"/k", OwnExecutable());
  }
  const int code = InstallError.empty() ? 0 : 2;
  if (g_mainWindow != nullptr && ::IsWindowVisible(g_mainWindow)) {
    ::PostMessageW(g_mainWindow, WM_CLOSE, 0, 0);
    ::PostQuitMessage(code);
    return;
  }
  tvr::Halt(code);
}

}  // namespace installer
