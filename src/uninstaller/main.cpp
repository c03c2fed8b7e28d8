#include <windows.h>
#include <objbase.h>

#include "system/ProcessExit.h"
#include "uninstaller/Startup.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Load DLLs from the system folder only, before anything else can load one: the uninstaller
  // runs from the install folder and from the temporary folder, both writable by the user.
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  const int code = uninstaller::RunUninstaller();
  tvr::RunFinalisers();
  return code;
}
