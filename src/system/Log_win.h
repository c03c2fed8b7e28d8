#pragma once
// This process's log file: one UTF-8 line per event, appended to what the file holds and written
// through as it goes, so a run that is killed leaves what it wrote. Several processes may write to
// the same file at once (an uninstaller and the temporary copy it waits for): every line is one
// append.

#include <windows.h>

#include <string>
#include <string_view>

#include "system/Log.h"

namespace tvr {

// Opens file (created when missing; with createNew only a new one) as the process's log; false,
// with the system's error code, when it cannot be opened for appending. Never writes through a
// link, nor into a file that has other names (ERROR_CANT_ACCESS_FILE). Replaces an earlier log
// of this process.
bool OpenLog(const std::u16string& file, DWORD& error, bool createNew = false);
void CloseLog();
// Closes the log and deletes its file through the open handle (never by its name, which another
// program may have pointed elsewhere meanwhile). Only for a log opened with createNew.
void DeleteLog();
// The open log's file; empty when none is open.
std::u16string LogPath();

// Writes one line stamped with the local time and the process id; nothing when no log is open.
// Never raises: a log that cannot be written must not change the run.
void WriteLog(std::u16string_view text);

// The local time now, as log lines are stamped.
TLogTime LocalLogTime();

}  // namespace tvr
