#include <windows.h>
#include <objbase.h>

#include <exception>

#include "installer/Startup.h"
#include "setup/Console.h"
#include "setup/logic/ExitCode.h"
#include "system/ProcessExit.h"
#include "system/Text.h"
#include "ui/Dialogs.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A setup program runs from folders such as Downloads that may hold planted DLLs: load
  // DLLs from the system folder only, before anything else can load one.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int code = setup::Code(setup::TExitCode::Unexpected);
  try {
    code = installer::RunInstaller();
  } catch (const std::exception& e) {
    // A start-up failure nothing else handled (for example a missing language resource).
    setup::FailStart(tvr::Utf8ToUtf16(e.what()), setup::TExitCode::Unexpected);
  }
  tvr::RunFinalisers();
  return code;
}
