#pragma once
// Error texts of the system, for exceptions that carry "the system's message".

#include <windows.h>

#include <stdexcept>
#include <string>

namespace tvr {

// The system's own message for an error code, in English where the system has it, without
// the trailing line break; "System error N" when the system has no text.
std::string SystemErrorText(DWORD code);

// Raises std::runtime_error "<what>: <system message>" for the given code.
[[noreturn]] void ThrowSystemError(const std::string& what, DWORD code);
[[noreturn]] inline void ThrowLastError(const std::string& what) { ThrowSystemError(what, ::GetLastError()); }

}  // namespace tvr
