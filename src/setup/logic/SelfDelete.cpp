#include "setup/logic/SelfDelete.h"

#include "setup/logic/InstallPath.h"
#include "system/Text.h"

namespace setup {
namespace {

std::u16string QuotedIfSpaced(const std::u16string& path) {
  return path.find(u' ') == std::u16string::npos ? path : u"\"" + path + u"\"";
}

// "C:" or "\\server\share": nothing above it is a folder to move a file into.
bool IsRoot(std::u16string_view folder) {
  if (folder.size() == 2 && folder[1] == u':') return true;
  if (!tvr::StartsWith(folder, u"\\\\")) return false;
  const size_t server = folder.find(u'\\', 2);
  return server == std::u16string_view::npos || folder.find(u'\\', server + 1) == std::u16string_view::npos;
}

}  // namespace

bool InterpreterCanTake(std::u16string_view path) {
  return !path.empty() && path.find(u'%') == std::u16string_view::npos && path.size() <= kMaxPlainPath;
}

std::optional<SelfDeleteCommand> SelfDeleteFor(std::u16string_view file, std::u16string_view systemFolder,
                                               std::u16string_view folder) {
  if (!InterpreterCanTake(file) || (!folder.empty() && !InterpreterCanTake(folder))) return std::nullopt;
  const std::u16string system = tvr::ExcludeTrailingPathDelimiter(systemFolder);
  SelfDeleteCommand command;
  command.program = system + u"\\cmd.exe";
  command.directory = system;
  const std::u16string removeFolder =
      folder.empty() ? std::u16string() : u" && rd \"" + tvr::ExcludeTrailingPathDelimiter(folder) + u"\"";
  command.parameters = u"/v:off /c \"" + QuotedIfSpaced(system + u"\\timeout.exe") + u" /t 3 && del \"" +
                       std::u16string(file) + u"\"" + removeFolder + u"\"";
  return command;
}

std::vector<std::u16string> FoldersTheInterpreterCanTake(std::u16string_view file, size_t nameLength) {
  std::vector<std::u16string> folders;
  for (std::u16string folder = tvr::ExtractFileDir(file); !folder.empty() && !IsRoot(folder);
       folder = tvr::ExtractFileDir(folder)) {
    const std::u16string withName = tvr::IncludeTrailingPathDelimiter(folder);
    if (InterpreterCanTake(withName) && withName.size() + nameLength <= kMaxPlainPath) folders.push_back(withName);
  }
  return folders;
}

}  // namespace setup
