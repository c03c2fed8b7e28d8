#pragma once
// Starting programs through the shell, and the administrator test.

#include <string>

namespace tvr {

// Starts file through ShellExecuteW ("runas" when asAdministrator); does not wait and reports nothing.
void ShellRun(const std::u16string& file, bool visible, const std::u16string& parameters, bool asAdministrator,
              const std::u16string& directory);

bool IsAdministrator();

}  // namespace tvr
