#include "system/RunningInstances.h"

#include <algorithm>

namespace tvr {

bool FindProcessByName(const std::u16string& name, TProcessID& id, const ProcessSnapshot& snapshot) {
  if (name.empty()) return false;
  for (const TProcess& process : snapshot()) {
    if (process.Module == name) {
      id = process.PID;
      return true;
    }
  }
  return false;
}

std::vector<std::u16string> GetRunningAppProcesses(const std::vector<std::u16string>& watched,
                                                   const ProcessSnapshot& snapshot) {
  std::vector<std::u16string> running;
  for (const std::u16string& name : watched) {
    if (std::find(running.begin(), running.end(), name) != running.end()) continue;
    TProcessID id = 0;
    if (FindProcessByName(name, id, snapshot)) running.push_back(name);
  }
  return running;
}

bool AppIsRunning(const std::vector<std::u16string>& watched, const ProcessSnapshot& snapshot) {
  return !GetRunningAppProcesses(watched, snapshot).empty();
}

TProcessList FindAppProcesses(const std::vector<std::u16string>& watched, const ProcessSnapshot& snapshot) {
  TProcessList found;
  for (const TProcess& process : snapshot()) {
    if (!process.Module.empty() && std::find(watched.begin(), watched.end(), process.Module) != watched.end()) {
      found.push_back(process);
    }
  }
  return found;
}

}  // namespace tvr
