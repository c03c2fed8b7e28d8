// Loads one DLL by name the way a careless program would, optionally after restricting the
// search to the system folder first:  dll_probe <name.dll> [restricted]
// Exit code 0 when a module was loaded, 1 when none was.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  if (argc > 2 && ::lstrcmpW(argv[2], L"restricted") == 0) ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return ::LoadLibraryW(argv[1]) != nullptr ? 0 : 1;
}
