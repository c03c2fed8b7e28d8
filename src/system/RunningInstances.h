#pragma once
// Which of the application's executables currently run. Portable over a snapshot source;
// RunningInstances_win.h passes the real process list.

#include <functional>
#include <string>
#include <vector>

#include "system/Processes.h"

namespace tvr {

// Takes one fresh snapshot of every process of the system.
using ProcessSnapshot = std::function<TProcessList()>;

// The first process in snapshot order whose Module equals name exactly (letter case counts).
// An empty name is never found; id is left alone when nothing is found.
bool FindProcessByName(const std::u16string& name, TProcessID& id, const ProcessSnapshot& snapshot);

// The watched names, in their order, for which a process runs; each name once. One snapshot
// per watched name.
std::vector<std::u16string> GetRunningAppProcesses(const std::vector<std::u16string>& watched,
                                                   const ProcessSnapshot& snapshot);

bool AppIsRunning(const std::vector<std::u16string>& watched, const ProcessSnapshot& snapshot);

// Every process whose Module is one of the watched names (exactly, as above), in snapshot order.
TProcessList FindAppProcesses(const std::vector<std::u16string>& watched, const ProcessSnapshot& snapshot);

}  // namespace tvr
