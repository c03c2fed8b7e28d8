#pragma once
// How a temporary uninstaller copy tells the program that started it, and waits for it, how the
// uninstall ended: the waiting program ends with that code, so whoever waits for it (a
// deployment tool, a script) learns the real result, and only then can the copy delete the
// waiting program's file. The channel is named after the waiting program's process id.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/Handle_win.h"

namespace setup {

// The waiting side: made before the copy starts.
class THandOverWait {
 public:
  // False when the channel cannot be made (the copy is then waited for to its end).
  bool Create();
  // Waits until the copy reports or ends: the reported code, else the copy's exit code; a copy
  // that restarted itself (NoteRestartToWaitingProgram) is followed to its new process. line
  // gets the line the copy sent for this program's console (empty when none).
  int Wait(HANDLE copyProcess, std::u16string& line);

 private:
  tvr::UniqueHandle event_, mapping_;
};

// The copy's side: sends code to the waiting program of that id, with a line for its console
// (the copy has none of its own; cut at kReportLineLimit characters); false when it has no channel.
inline constexpr size_t kReportLineLimit = 4096;
// The copy's side before it ends to restart itself (a language change): the waiting program
// waits for the new process instead; false when it has no channel.
bool NoteRestartToWaitingProgram(uint32_t waitingProcessId, uint32_t restartedProcessId);
bool ReportToWaitingProgram(uint32_t waitingProcessId, int code, const std::u16string& line = {});

}  // namespace setup
