#include "system/PathTemplates.h"

#include "system/Text.h"

namespace tvr {

#ifdef _WIN32
const PathSources& SystemPathSources();  // PathTemplates_win.cpp
#endif

namespace {
std::optional<PathSources>& Override() {
  static std::optional<PathSources> sources;
  return sources;
}
}  // namespace

void SetPathSources(PathSources sources) { Override() = std::move(sources); }
void ResetPathSources() { Override().reset(); }

const PathSources& CurrentPathSources() {
  if (Override()) return *Override();
#ifdef _WIN32
  return SystemPathSources();
#else
  static const PathSources none;
  return none;
#endif
}

std::u16string ExpandPathVariables(std::u16string_view path) { return ExpandPathVariables(path, CurrentPathSources()); }
std::u16string ExpandShellNames(std::u16string_view path) { return ExpandShellNames(path, CurrentPathSources()); }
std::u16string ExpandEnvironmentNames(std::u16string_view path, bool trimBeforeBackslash) {
  return ExpandEnvironmentNames(path, trimBeforeBackslash, CurrentPathSources());
}

std::u16string ExpandEnvironmentNames(std::u16string_view path, bool trimBeforeBackslash, const PathSources& sources) {
  std::u16string result(path);
  size_t start = 0;
  for (;;) {
    const size_t open = path.find(u'%', start);
    if (open == std::u16string_view::npos) break;
    const size_t close = path.find(u'%', open + 1);
    if (close == std::u16string_view::npos) break;
    const std::u16string_view name = path.substr(open + 1, close - open - 1);
    std::optional<std::u16string> value;
    if (!name.empty() && sources.environment) value = sources.environment(name);
    if (value && !value->empty()) {
      std::u16string replacement = *value;
      if (trimBeforeBackslash && close + 1 < path.size() && path[close + 1] == u'\\' && replacement.back() == u'\\') {
        replacement.pop_back();
      }
      result = ReplaceFirstNoCase(result, path.substr(open, close - open + 1), replacement);
    }
    start = close + 1;
  }
  return result;
}

std::u16string ExpandShellNames(std::u16string_view path, const PathSources& sources) {
  std::u16string result(path);
  if (!ContainsNoCaseAscii(result, u"shell:") || !sources.shellFolders) return result;
  for (const bool machine : {true, false}) {
    for (const auto& [name, value] : sources.shellFolders(machine)) {
      const std::u16string marker = u"shell:" + name;
      if (!ContainsNoCaseAscii(result, marker)) continue;
      std::u16string replacement = value;
      if (ContainsNoCaseAscii(result, marker + u"\\")) replacement = ExcludeTrailingPathDelimiter(replacement);
      result = ReplaceAllNoCase(result, marker, replacement);
    }
  }
  return result;
}

std::u16string ExpandPathVariables(std::u16string_view path, const PathSources& sources) {
  return ExpandEnvironmentNames(ExpandShellNames(path, sources), true, sources);
}

}  // namespace tvr
