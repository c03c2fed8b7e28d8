/*
 * Builds the process's TArguments from the module's file path and the raw Windows command line.
 */
#include <windows.h>

#include "system/CommandLine.h"
#include "system/WinText_win.h"

namespace tvr {

TArguments ReadProcessArguments() {
  wchar_t path[MAX_PATH + 1] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return TArguments(FromW(path, length), FromW(::GetCommandLineW()));
}

}  // namespace tvr
