#pragma once
// Running-instance checks against the system's process list. The watched names are the
// application's executable file names (the installer passes AppInfo.TerminateProcesses).

#include <chrono>
#include <string>
#include <vector>

#include "system/RunningInstances.h"

namespace tvr {

bool FindProcessByName(const std::u16string& name, TProcessID& id);
std::vector<std::u16string> GetRunningAppProcesses(const std::vector<std::u16string>& watched);
bool AppIsRunning(const std::vector<std::u16string>& watched);
// "Terminate All": for each watched name, the first process found with it ends with exit code 1.
void TerminateAppProcesses(const std::vector<std::u16string>& watched);

// How long CloseAppProcesses waits for the application to close by itself.
inline constexpr std::chrono::milliseconds kGracefulCloseTimeout{10000};

// What CloseAppProcesses did: one executable name per process.
struct TCloseResult {
  std::vector<std::u16string> closed;  // ended by itself after the close request
  std::vector<std::u16string> ended;   // still running after the wait: ended with exit code 1
  std::vector<std::u16string> left;    // could not be ended (for example access denied)
  bool AllGone() const { return left.empty(); }
};

// The graceful close of the application, as Windows closes programs when the user signs out:
// every running process of the watched names (all of them, not only the first per name) gets
// WM_CLOSE posted to each of its visible top-level windows, so it can save its work and end;
// after up to timeout, whatever still runs is ended with exit code 1. Returns once every such
// process has ended or could not be ended. Posted, never sent: a hung program cannot hang us.
TCloseResult CloseAppProcesses(const std::vector<std::u16string>& watched,
                               std::chrono::milliseconds timeout = kGracefulCloseTimeout);

}  // namespace tvr
