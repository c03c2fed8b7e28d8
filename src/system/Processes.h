#pragma once
// One entry of a process snapshot (portable; the snapshot itself is GetProcessList in
// Processes_win.h).

#include <cstdint>
#include <string>
#include <vector>

namespace tvr {

using TProcessID = uint32_t;

struct TProcess {
  std::u16string Module;  // executable file name without folder
  TProcessID PID = 0;
  TProcessID ParentPID = 0;
  int32_t Modules = 0;  // the snapshot's module identifier field
  int32_t Threads = 0;
  int32_t Priority = 0;
  int32_t Flags = 0;
};

using TProcessList = std::vector<TProcess>;

}  // namespace tvr
