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

bool TAppInfo::HasAppModelID() const { return installer::config::AppModelIdPresent; }

int UninstallExitCode() {
  return installer::Code(UninstallError.empty() ? installer::TExitCode::Success : installer::TExitCode::Failed);
}

}  // namespace uninstaller
