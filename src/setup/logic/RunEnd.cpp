#include "setup/logic/RunEnd.h"

#include <exception>

#include "system/ProcessExit.h"
#include "system/Text.h"

namespace setup {

int RunToEnd(const std::function<int()>& run, const std::function<void(const std::u16string&)>& sayUnexpected) {
  int code = Code(TExitCode::Unexpected);
  try {
    code = run();
  } catch (const TRunEnd& end) {
    code = end.ExitCode();
  } catch (const std::exception& e) {
    // A start-up failure nothing else handled (for example a missing language resource).
    try {
      sayUnexpected(tvr::Utf8ToUtf16(e.what()));
    } catch (...) {
      // Nowhere to tell it: the exit code alone does.
    }
  }
  tvr::NoteExitCode(code);
  tvr::RunFinalisers();
  return code;
}

}  // namespace setup
