#include <windows.h>
#include <objbase.h>

#include "setup/Console.h"
#include "setup/logic/RunEnd.h"
#include "uninstaller/Startup.h"

// The one place the uninstaller ends: every run's exit code comes back here.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Load DLLs from the system folder only, before anything else can load one: the uninstaller
  // runs from the install folder and from the temporary folder, both writable by the user.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return setup::RunToEnd(uninstaller::RunUninstaller, setup::SayStartFailure);
}
