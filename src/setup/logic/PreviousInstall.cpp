#include "setup/logic/PreviousInstall.h"

#include <exception>

namespace setup {

TPreviousInstall PreviousInstallFromRecord(const TUninstallRecordRead& read, const TConsoleLogFn& log) {
  TPreviousInstall result;
  if (!read.found) return result;
  result.Exists = true;
  result.Kind = read.kind;
  if (read.installLocation) result.InstallPath = *read.installLocation;
  if (read.displayVersion) {
    try {
      result.Version.Parse(*read.displayVersion);
    } catch (const std::exception&) {
      result.Version.Clear();
      if (log) log(u"(!) The installed version \"" + *read.displayVersion + u"\" cannot be read; taken as 0.0.0.0.");
    }
  }
  return result;
}

}  // namespace setup
