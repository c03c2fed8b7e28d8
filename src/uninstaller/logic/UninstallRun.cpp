#include "uninstaller/logic/UninstallRun.h"

#include "setup/logic/ExitCode.h"

namespace uninstaller {

int TUninstallRun::ExitCode() const {
  return setup::Code(UninstallError.empty() ? setup::TExitCode::Success : setup::TExitCode::Failed);
}

}  // namespace uninstaller
