#include "installer/Finish.h"

#include <windows.h>
#include <shellapi.h>

#include "installer/logic/AppInfo.h"
#include "installer/logic/InstallPipeline.h"
#include "setup/EndRun.h"
#include "setup/Relaunch.h"
#include "setup/logic/ExitCode.h"
#include "setup/logic/RunEnd.h"
#include "system/CommandLine.h"
#include "system/Files_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

void StartApplication() {
  const std::u16string exe = AppInfo.Calculate_RunURI();
  if (exe.empty()) return;
  const std::u16string dir = tvr::FileExists(exe) ? tvr::ExtractFileDir(exe) : u"";
  if (IsAdmin) {
    OpenThroughExplorer(exe);
  } else {
    tvr::ShellRun(exe, true, u"", false, dir);
  }
  ::Sleep(500);
}

// What every end of the installer does first; the exit code it ends with.
int PrepareExit() {
  ExitStarted = true;
  if (AutoDelete) {
    setup::StartSelfDelete(tvr::OwnExecutablePath());
  }
  return setup::Code(InstallExitCode(InstallError));
}

}  // namespace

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
  if (FinishAction == TFinishAction::Stay) return;
  if (FinishAction == TFinishAction::StartApplication) StartApplication();
  ExitInstaller();
}

void ExitInstaller() {
  const int code = PrepareExit();
  const HWND window = static_cast<HWND>(setup::RunWindow());
  if (window != nullptr && ::IsWindowVisible(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
  setup::EndRun(code);
}

void ExitWithoutWindow() {
  if (FinishAction == TFinishAction::StartApplication) StartApplication();
  throw setup::TRunEnd(PrepareExit());
}

}  // namespace installer
