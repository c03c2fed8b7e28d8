#include <windows.h>

// The uninstaller proper comes with its own start-up; until then this program only proves the
// installer's hand-over.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return 0;
}
