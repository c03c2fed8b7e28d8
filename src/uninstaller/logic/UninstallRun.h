#pragma once
// One run of the uninstaller: everything its start-up, command line, steps, window and end
// share. main's start-up makes one and passes it by reference; a test makes a fresh one.

#include <cstdint>
#include <string>

#include "uninstaller/logic/AppInfo.h"
#include "uninstaller/logic/UninstallPages.h"
#include "uninstaller/logic/UninstallPipeline.h"

namespace uninstaller {

struct TUninstallRun {
  TAppInfo AppInfo;
  bool IsAdmin = false;
  bool AutoDelete = false;        // the executable deletes itself once the run ends
  bool CloseAfterFinish = false;  // the window closes by itself after the result
  bool ExitStarted = false;       // the end has begun: closing asks nothing any more
  uint8_t StartPage = PageWelcome;  // a page of uninstaller/logic/UninstallPages.h
  std::u16string UninstallError;    // the last failure's error code; empty while none
  TUninstallOutcome UninstallOutcome;

  // 0 when the uninstall left no error code, else 2.
  int ExitCode() const;
};

}  // namespace uninstaller
