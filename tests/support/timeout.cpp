// Minimal stand-in for Windows' timeout.exe: "timeout /t N [/nobreak]" sleeps N seconds.
#include <windows.h>

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  int seconds = -1;
  for (int i = 1; i + 1 < argc; ++i) {
    if (_stricmp(argv[i], "/t") == 0 || _stricmp(argv[i], "-t") == 0) seconds = std::atoi(argv[i + 1]);
  }
  if (seconds < 0) return 1;
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  return 0;
}
