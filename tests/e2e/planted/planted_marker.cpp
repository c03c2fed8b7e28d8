// Stands in for a DLL planted beside a program: when any process loads it, it leaves
// "<its own path>.loaded" beside itself. Its one export lets the static probe start and end
// normally when the planted copy is what it gets.
#include <windows.h>

extern "C" __declspec(dllexport) LONG WINAPI BCryptGenRandom(void*, unsigned char*, ULONG, ULONG) {
  return static_cast<LONG>(0xC0000001L);  // STATUS_UNSUCCESSFUL
}

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    wchar_t path[MAX_PATH + 16] = {};
    const DWORD n = ::GetModuleFileNameW(self, path, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      ::lstrcpyW(path + n, L".loaded");
      const HANDLE marker = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      if (marker != INVALID_HANDLE_VALUE) ::CloseHandle(marker);
    }
  }
  return TRUE;
}
