#pragma once
// Starting programs through the shell, and the administrator test.

#include <string>

#include "system/Handle_win.h"

namespace tvr {

// Starts file through ShellExecuteW ("runas" when asAdministrator); does not wait and reports nothing.
void ShellRun(const std::u16string& file, bool visible, const std::u16string& parameters, bool asAdministrator,
              const std::u16string& directory);

// Starts the program file (a full path) with the parameters, as this user, without the shell:
// the shell expands %NAME% in a path, so a folder named like that would start nothing or
// another file. Does not wait; false when the program could not be started. A console program
// started withoutConsole gets a console of its own with no window (CREATE_NO_WINDOW), so it
// never shares the console of a command prompt that started this program.
bool StartProgram(const std::u16string& file, bool visible, const std::u16string& parameters,
                  const std::u16string& directory, bool withoutConsole = false);
// The same, keeping the started process's handle (to wait for it); empty when it could not start.
UniqueHandle StartProgramProcess(const std::u16string& file, bool visible, const std::u16string& parameters,
                                 const std::u16string& directory, bool withoutConsole = false);

bool IsAdministrator();

// The system folder ("C:\Windows\System32"), without a trailing separator; empty when the
// system names none.
std::u16string SystemFolder();
// Makes the system folder this process's current folder: a process's current folder cannot be
// removed, and ours must never hold an install folder (nor a folder the user may want removed).
void LeaveCurrentFolder();

}  // namespace tvr
