// Stands in for a program planted where a mis-parsed command might find it: it leaves
// "<its own path>.ran" beside itself and ends.
#include <windows.h>

int wmain() {
  wchar_t path[MAX_PATH + 16] = {};
  const DWORD n = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return 1;
  ::lstrcpyW(path + n, L".ran");
  const HANDLE marker = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (marker != INVALID_HANDLE_VALUE) ::CloseHandle(marker);
  return 0;
}
