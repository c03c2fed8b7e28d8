// Restricts the DLL search first thing in main, like our programs, but imports bcrypt.dll
// statically: the loader has resolved that import from the program's folder before main runs.
// Exit code 0 when the system's bcrypt answered.
#include <windows.h>
#include <bcrypt.h>

int wmain() {
  ::SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  unsigned char byte = 0;
  return BCryptGenRandom(nullptr, &byte, 1, BCRYPT_USE_SYSTEM_PREFERRED_RNG) == 0 ? 0 : 1;
}
