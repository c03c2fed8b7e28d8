#include "system/RunningInstances_win.h"

#include "system/Processes_win.h"

namespace tvr {

bool FindProcessByName(const std::u16string& name, TProcessID& id) {
  return FindProcessByName(name, id, GetProcessList);
}

std::vector<std::u16string> GetRunningAppProcesses(const std::vector<std::u16string>& watched) {
  return GetRunningAppProcesses(watched, GetProcessList);
}

bool AppIsRunning(const std::vector<std::u16string>& watched) { return AppIsRunning(watched, GetProcessList); }

void TerminateAppProcesses(const std::vector<std::u16string>& watched) {
  for (const std::u16string& name : watched) {
    TProcessID id = 0;
    if (FindProcessByName(name, id)) TerminateProcessByID(id, 1);
  }
}

}  // namespace tvr
