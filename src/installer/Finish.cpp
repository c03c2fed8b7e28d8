#include "installer/Finish.h"

#include <windows.h>
#include <shellapi.h>

#include "installer/logic/AppInfo.h"
#include "setup/Relaunch.h"
#include "setup/logic/ExitCode.h"
#include "system/CommandLine.h"
#include "system/Files_win.h"
#include "system/ProcessExit.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

HWND g_mainWindow = nullptr;

}  // namespace

void SetMainWindow(void* hwnd) { g_mainWindow = static_cast<HWND>(hwnd); }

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
  if (FinishAction == TFinishAction::Exit) {
    ExitInstaller();
  } else if (FinishAction == TFinishAction::StartApplication) {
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

void ExitInstaller() {
  ExitStarted = true;
  if (AutoDelete) {
    setup::StartSelfDelete(tvr::OwnExecutablePath());
  }
  const int code = setup::Code(InstallError.empty() ? setup::TExitCode::Success : setup::TExitCode::Failed);
  if (g_mainWindow != nullptr && ::IsWindowVisible(g_mainWindow)) {
    ::PostMessageW(g_mainWindow, WM_CLOSE, 0, 0);
    ::PostQuitMessage(code);
    return;
  }
  tvr::Halt(code);
}

}  // namespace installer
