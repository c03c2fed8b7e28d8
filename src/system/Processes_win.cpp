#include "system/Processes_win.h"

#include <tlhelp32.h>

#include "system/WinText_win.h"

namespace tvr {

TProcessList GetProcessList() {
  TProcessList list;
  UniqueFileHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return list;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = ::Process32FirstW(snapshot.get(), &entry); more; more = ::Process32NextW(snapshot.get(), &entry)) {
    TProcess process;
    process.Module = FromW(entry.szExeFile);
    process.PID = entry.th32ProcessID;
    process.ParentPID = entry.th32ParentProcessID;
    process.Modules = static_cast<int32_t>(entry.th32ModuleID);
    process.Threads = static_cast<int32_t>(entry.cntThreads);
    process.Priority = static_cast<int32_t>(entry.pcPriClassBase);
    process.Flags = static_cast<int32_t>(entry.dwFlags);
    list.push_back(std::move(process));
  }
  return list;
}

UniqueHandle OpenProcessByID(TProcessID id, DWORD access) {
  return UniqueHandle(::OpenProcess(access, FALSE, id));
}

bool TerminateProcessByID(TProcessID id, uint32_t exitCode) {
  // The object of an ended process can outlive it for a moment, and ending it again "succeeds"
  // on some systems: with the wait right the ended one is told apart. Without that right the
  // terminate right alone is tried.
  UniqueHandle process = OpenProcessByID(id, PROCESS_TERMINATE | SYNCHRONIZE);
  if (process && ::WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) return false;
  if (!process) process = OpenProcessByID(id, PROCESS_TERMINATE);
  if (!process) return false;
  return ::TerminateProcess(process.get(), exitCode) != FALSE;
}

}  // namespace tvr
