#include "setup/logic/SelfDelete.h"

#include "system/Text.h"

namespace installer {
namespace {

std::u16string QuotedIfSpaced(const std::u16string& path) {
  return path.find(u' ') == std::u16string::npos ? path : u"\"" + path + u"\"";
}

}  // namespace

std::optional<SelfDeleteCommand> SelfDeleteFor(std::u16string_view file, std::u16string_view systemFolder,
                                               std::u16string_view windowsFolder,
                                               std::u16string_view interpreterSwitch) {
  const std::u16string folder = tvr::ExtractFileDir(file);
  const bool unc = file.substr(0, 2) == u"\\\\";
  SelfDeleteCommand command;
  std::u16string target;
  if (unc || folder.empty()) {
    target = std::u16string(file);
    command.directory = std::u16string(windowsFolder);
  } else {
    target = tvr::ExtractFileName(file);
    command.directory = folder.back() == u':' ? folder + u'\\' : folder;  // "C:" alone is not the root
  }
  if (target.empty() || target.find(u'%') != std::u16string::npos) return std::nullopt;
  const std::u16string system = tvr::ExcludeTrailingPathDelimiter(systemFolder);
  command.program = system + u"\\cmd.exe";
  command.parameters = u"/v:off " + std::u16string(interpreterSwitch) + u" \"" +
                       QuotedIfSpaced(system + u"\\timeout.exe") + u" /t 3 && del \"" + target + u"\"\"";
  return command;
}

}  // namespace installer
