#pragma once
// Path templates: "%NAME%" environment references and "shell:<folder>" names.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvr {

// Where expansion reads the system: the process environment and the two Explorer
// "Shell Folders" keys (machine first, then user), as name/value pairs in enumeration order.
struct PathSources {
  std::function<std::optional<std::u16string>(std::u16string_view name)> environment;
  std::function<std::vector<std::pair<std::u16string, std::u16string>>(bool machine)> shellFolders;
};

std::u16string ExpandEnvironmentNames(std::u16string_view path, bool trimBeforeBackslash, const PathSources& sources);
std::u16string ExpandShellNames(std::u16string_view path, const PathSources& sources);
std::u16string ExpandPathVariables(std::u16string_view path, const PathSources& sources);

// The sources the one-argument forms read: the real system on Windows; tests may replace them.
void SetPathSources(PathSources sources);
void ResetPathSources();
const PathSources& CurrentPathSources();

std::u16string ExpandPathVariables(std::u16string_view path);
std::u16string ExpandShellNames(std::u16string_view path);
std::u16string ExpandEnvironmentNames(std::u16string_view path, bool trimBeforeBackslash);

}  // namespace tvr
