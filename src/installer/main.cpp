#include <windows.h>
#include <objbase.h>

#include "installer/CarriedResources.h"
#include "installer/Startup.h"
#include "setup/Console.h"
#include "setup/logic/RunEnd.h"

// The one place the installer ends: every run's exit code comes back here.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // A setup program runs from folders such as Downloads that may hold planted DLLs: load
  // DLLs from the system folder only, before anything else can load one.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  installer::UseCarriedResources();
  return setup::RunToEnd(installer::RunInstaller, setup::SayStartFailure);
}
