#pragma once
// The one way out of both programs: wherever a run decides how it ends, its exit code travels
// back to wWinMain, which runs the clean-ups and returns it. Nothing else ends the process.

#include <functional>
#include <string>

#include "setup/logic/ExitCode.h"

namespace setup {

// Raised where a run ends outside its window's message loop (start-up, the command line, a
// silent or dry run); RunToEnd alone catches it. No std::exception, so that no handler of
// failures takes it for one.
class TRunEnd {
 public:
  explicit TRunEnd(int code) : code_(code) {}
  explicit TRunEnd(TExitCode code) : code_(Code(code)) {}
  int ExitCode() const { return code_; }

 private:
  int code_;
};

// A program's whole life: runs run and returns its exit code, or the code of the TRunEnd it
// raised. A failure nothing else handled is told through sayUnexpected and ends with
// TExitCode::Unexpected. The clean-ups (system/ProcessExit.h) run last, with the code noted.
int RunToEnd(const std::function<int()>& run, const std::function<void(const std::u16string&)>& sayUnexpected);

}  // namespace setup
