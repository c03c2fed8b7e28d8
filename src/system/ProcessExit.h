#pragma once
// The clean-ups that every end of a run must run (for example removing the installer's temporary
// folder), and the exit code they see. The programs run them once, in main, as they return.

#include <functional>

namespace tvr {

// Registers a clean-up; they run last-registered first, once.
void AddFinaliser(std::function<void()> finaliser);
void RunFinalisers();

// The exit code the process is about to end with, for the finalisers (the log's last line):
// main notes it before RunFinalisers.
void NoteExitCode(int exitCode);
int NotedExitCode();

}  // namespace tvr
