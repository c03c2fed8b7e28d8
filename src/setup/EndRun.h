#pragma once
// Ending a run from wherever it decides to end (setup/logic/RunEnd.h is where the code goes).

#include "setup/logic/ExitCode.h"

namespace setup {

// The window whose message loop runs the run, from just before that loop until it has ended;
// null otherwise.
void SetRunWindow(void* hwnd);
void* RunWindow();

// Ends the run with code. Within the window's message loop (an event of the window) the loop
// ends with code once the event returns: EndRun returns, and its caller must return too. The
// toolkit catches what an event raises, so nothing may be raised there. Outside the loop, TRunEnd
// is raised to wWinMain.
void EndRun(int code);
inline void EndRun(TExitCode code) { EndRun(Code(code)); }

}  // namespace setup
