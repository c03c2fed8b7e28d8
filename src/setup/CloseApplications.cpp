#include "setup/CloseApplications.h"

#include "setup/Console.h"
#include "system/RunningInstances_win.h"

namespace setup {
namespace {

std::u16string Joined(const std::vector<std::u16string>& names) {
  std::u16string text;
  for (const std::u16string& name : names) text += (text.empty() ? u"" : u", ") + name;
  return text;
}

}  // namespace

std::u16string RunningApplicationText(const std::vector<std::u16string>& names) {
  return Joined(tvr::GetRunningAppProcesses(names));
}

bool CloseRunningApplication(const std::vector<std::u16string>& names) {
  const std::u16string running = RunningApplicationText(names);
  if (running.empty()) return true;
  ConsoleLog(u"(!) Closing the running application: " + running);
  const tvr::TCloseResult result = tvr::CloseAppProcesses(names);
  if (!result.closed.empty()) ConsoleLog(u"(!) Closed on request: " + Joined(result.closed));
  if (!result.ended.empty()) ConsoleLog(u"(!) Ended after the wait: " + Joined(result.ended));
  if (!result.left.empty()) ConsoleLog(u"(!) Could not be closed: " + Joined(result.left));
  return result.AllGone();
}

}  // namespace setup
