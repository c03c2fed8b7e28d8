#pragma once
// Ending the process with an exit code after the clean-ups that every normal end must run
// (for example removing the installer's temporary folder).

#include <functional>

namespace tvr {

// Registers a clean-up; they run last-registered first, once.
void AddFinaliser(std::function<void()> finaliser);
void RunFinalisers();
// Runs the finalisers and ends the process.
[[noreturn]] void Halt(int exitCode);

// The exit code the process is about to end with, for the finalisers (the log's last line):
// Halt notes it; a program that returns from its main function notes it before RunFinalisers.
void NoteExitCode(int exitCode);
int NotedExitCode();

}  // namespace tvr
