#pragma once
// Single-instance guard: a named semaphore made from the executable's path marks the first
// running instance of that file for the logged-on user.

#include <windows.h>

#include <string>

namespace tvr {

// The guard's name for this executable, computed once.
std::u16string GetInstanceID();

// Creates the marker (once, at start-up, before any window). With publishInformation a small
// shared block "mem_appinfo_<id>" is created by the first instance (and opened for reading by
// later ones); with publishWindow the first instance writes its process id and mainWindow there.
void InitInstanceGuard(bool publishInformation, bool publishWindow, HWND mainWindow = nullptr);

// True when another instance of this executable held the marker when the guard was created.
// Raises "Semaphore is not created." before InitInstanceGuard.
bool OtherInstanceRunning();

// Releases the marker and the block and forgets the cached id (runs at program end by itself).
void ReleaseInstanceGuard();

}  // namespace tvr
