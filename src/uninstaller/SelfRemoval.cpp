#include "uninstaller/SelfRemoval.h"

#include <windows.h>

#include "setup/Console.h"
#include "setup/Relaunch.h"
#include "setup/logic/InstallManifest.h"
#include "system/CommandLine.h"
#include "system/FileRemoval_win.h"
#include "system/Files_win.h"
#include "system/PathTemplates.h"
#include "system/ProcessExit.h"
#include "system/Random_win.h"
#include "system/Shell_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"
#include "ui/Dialogs.h"
#include "uninstaller/logic/AppInfo.h"

namespace uninstaller {
namespace {

HWND g_mainWindow = nullptr;

}  // namespace

void SetMainWindow(void* hwnd) { g_mainWindow = static_cast<HWND>(hwnd); }

void RelocateToTemp() {
  const std::u16string exe = tvr::OwnExecutablePath();
  // Any spelling of the folder, letter case ignored as the file system does.
  if (!installer::SameInstallFolder(tvr::ExtractFileDir(exe), AppInfo.InstallPath, tvr::FoldPathCase)) return;
  const std::u16string temp = tvr::ExpandPathVariables(u"%TEMP%\\");
  const std::u16string copy = temp + u"uninstaller_temp_" +
                              tvr::RandomString(8, tvr::RandomUpper | tvr::RandomLower | tvr::RandomDigits) + u".exe";
  if (!::CopyFileW(tvr::W(exe), tvr::W(copy), TRUE)) {
    const DWORD error = ::GetLastError();
    installer::FailStart(u"Cannot copy the uninstaller to the temporary folder: " +
                         tvr::Utf8ToUtf16(tvr::SystemErrorText(error)),
                     12);
  }
  installer::HandOverToTemporaryCopy(copy, temp);
}

void ExitUninstaller() {
  ExitStarted = true;
  if (AutoDelete) {
    installer::StartSelfDelete(tvr::OwnExecutablePath());
  }
  const int code = UninstallExitCode();
  if (g_mainWindow != nullptr && ::IsWindowVisible(g_mainWindow)) {
    ::PostMessageW(g_mainWindow, WM_CLOSE, 0, 0);
    ::PostQuitMessage(code);
    return;
  }
  tvr::Halt(code);
}

void ExitIfAutoClose() {
  if (CloseAfterFinish) ExitUninstaller();
}

}  // namespace uninstaller
