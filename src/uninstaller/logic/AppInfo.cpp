#include "uninstaller/logic/AppInfo.h"

#include "setup/logic/InstallerConfig.h"

namespace uninstaller {

bool TAppInfo::HasAppModelID() const { return setup::config::AppModelIdPresent; }

}  // namespace uninstaller
