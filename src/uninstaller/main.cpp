#include <windows.h>
#include <objbase.h>

#include <exception>

#include "setup/Console.h"
#include "setup/logic/ExitCode.h"
#include "system/ProcessExit.h"
#include "system/Text.h"
#include "uninstaller/Startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Load DLLs from the system folder only, before anything else can load one: the uninstaller
  // runs from the install folder and from the temporary folder, both writable by the user.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  int code = setup::Code(setup::TExitCode::Unexpected);
  try {
    code = uninstaller::RunUninstaller();
  } catch (const std::exception& e) {
    // A start-up failure nothing else handled.
    setup::FailStart(tvr::Utf8ToUtf16(e.what()), setup::TExitCode::Unexpected);
  }
  tvr::NoteExitCode(code);
  tvr::RunFinalisers();
  return code;
}
