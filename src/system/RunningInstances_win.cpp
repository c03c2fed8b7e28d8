#include "system/RunningInstances_win.h"

#include <windows.h>

#include <algorithm>

#include "system/Handle_win.h"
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

namespace {

struct CloseTarget {
  TProcess process;
  UniqueHandle handle;  // held from before the request: the id cannot be reused meanwhile
};

BOOL CALLBACK PostCloseToWindow(HWND window, LPARAM targets) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window, &pid);
  const auto& list = *reinterpret_cast<const std::vector<CloseTarget>*>(targets);
  const bool ours = std::any_of(list.begin(), list.end(), [&](const CloseTarget& t) { return t.process.PID == pid; });
  if (ours && ::IsWindowVisible(window)) ::PostMessageW(window, WM_CLOSE, 0, 0);
  return TRUE;
}

}  // namespace

TCloseResult CloseAppProcesses(const std::vector<std::u16string>& watched, std::chrono::milliseconds timeout) {
  TCloseResult result;
  std::vector<CloseTarget> targets;
  for (TProcess& process : FindAppProcesses(watched, GetProcessList)) {
    UniqueHandle handle = OpenProcessByID(process.PID, SYNCHRONIZE | PROCESS_TERMINATE);
    if (!handle) handle = OpenProcessByID(process.PID, SYNCHRONIZE);
    if (!handle) {
      // Gone since the snapshot, or not ours to wait for.
      if (::GetLastError() == ERROR_ACCESS_DENIED) result.left.push_back(process.Module);
      continue;
    }
    if (::WaitForSingleObject(handle.get(), 0) == WAIT_OBJECT_0) continue;  // ended meanwhile
    targets.push_back({std::move(process), std::move(handle)});
  }
  if (targets.empty()) return result;

  ::EnumWindows(PostCloseToWindow, reinterpret_cast<LPARAM>(&targets));

  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
  std::vector<CloseTarget*> running;
  for (CloseTarget& target : targets) {
    const ULONGLONG now = ::GetTickCount64();
    const DWORD wait = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    if (::WaitForSingleObject(target.handle.get(), wait) == WAIT_OBJECT_0) {
      result.closed.push_back(target.process.Module);
    } else {
      running.push_back(&target);
    }
  }
  for (CloseTarget* target : running) {
    HANDLE process = target->handle.get();
    if (::WaitForSingleObject(process, 0) == WAIT_OBJECT_0) {
      result.closed.push_back(target->process.Module);  // ended just after its wait
      continue;
    }
    const bool ended = ::TerminateProcess(process, 1) != FALSE && ::WaitForSingleObject(process, 5000) == WAIT_OBJECT_0;
    (ended ? result.ended : result.left).push_back(target->process.Module);
  }
  return result;
}

}  // namespace tvr
