#pragma once
// Running-instance checks against the system's process list. The watched names are the
// application's executable file names (the installer passes AppInfo.TerminateProcesses).

#include <string>
#include <vector>

#include "system/RunningInstances.h"

namespace tvr {

bool FindProcessByName(const std::u16string& name, TProcessID& id);
std::vector<std::u16string> GetRunningAppProcesses(const std::vector<std::u16string>& watched);
bool AppIsRunning(const std::vector<std::u16string>& watched);
// "Terminate All": for each watched name, the first process found with it ends with exit code 1.
void TerminateAppProcesses(const std::vector<std::u16string>& watched);

}  // namespace tvr
