#include "uninstaller/SelfRemoval.h"

#include <windows.h>

#include "setup/Relaunch.h"
#include "system/CommandLine.h"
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

// The file system ignores case, beyond ASCII too.
bool SameFolder(const std::u16string& a, const std::u16string& b) {
  const std::u16string left = tvr::IncludeTrailingPathDelimiter(a);
  const std::u16string right = tvr::IncludeTrailingPathDelimiter(b);
  return ::CompareStringOrdinal(tvr::W(left), static_cast<int>(left.size()), tvr::W(right),
                                static_cast<int>(right.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

void SetMainWindow(void* hwnd) { g_mainWindow = static_cast<HWND>(hwnd); }

void RelocateToTemp() {
  const std::u16string exe = tvr::OwnExecutablePath();
  if (AppInfo.InstallPath.empty() || !SameFolder(tvr::ExtractFileDir(exe), AppInfo.InstallPath)) return;
  const std::u16string temp = tvr::ExpandPathVariables(u"%TEMP%\\");
  const std::u16string copy = temp + u"uninstaller_temp_" +
                              tvr::RandomString(8, tvr::RandomUpper | tvr::RandomLower | tvr::RandomDigits) + u".exe";
  if (!::CopyFileW(tvr::W(exe), tvr::W(copy), TRUE)) {
    const DWORD error = ::GetLastError();
    vexa::FatalError(u"Cannot copy the uninstaller to the temporary folder: " +
                         tvr::Utf8ToUtf16(tvr::SystemErrorText(error)),
                     12);
  }
  installer::HandOverToTemporaryCopy(copy, temp);
}

void ExitUninstaller() {
  ExitStarted = true;
  if (AutoDelete) {
    // "/c": the hidden interpreter ends once the file is gone.
    installer::StartSelfDelete(u"/c", tvr::OwnExecutablePath());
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
