#include "uninstaller/logic/AppInfo.h"

#include "setup/logic/ExitCode.h"
#include "setup/logic/InstallerConfig.h"
#include "uninstaller/logic/UninstallPages.h"

namespace uninstaller {

TAppInfo AppInfo;
bool IsAdmin = false;
bool AutoDelete = false;
bool CloseAfterFinish = false;
bool ExitStarted = false;
uint8_t StartPage = PageWelcome;
std::u16string UninstallError;

bool TAppInfo::HasAppModelID() const { return setup::config::AppModelIdPresent; }

int UninstallExitCode() {
  return setup::Code(UninstallError.empty() ? setup::TExitCode::Success : setup::TExitCode::Failed);
}

}  // namespace uninstaller
