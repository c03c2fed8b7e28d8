#pragma once
// Process snapshots and ending processes.

#include <windows.h>

#include "system/Handle_win.h"
#include "system/Processes.h"

namespace tvr {

// Every process of the system, in snapshot order; empty when no snapshot can be taken.
TProcessList GetProcessList();

// The process opened with the given rights (not inheritable); empty when it is gone or access
// is denied.
UniqueHandle OpenProcessByID(TProcessID id, DWORD access);

// True when the system accepted to end the process with that exit code.
bool TerminateProcessByID(TProcessID id, uint32_t exitCode);

}  // namespace tvr
