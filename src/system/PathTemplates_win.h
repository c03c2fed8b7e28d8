#pragma once
// Path-template expansion against the real environment and registry.

#include <string>
#include <string_view>

#include "system/PathTemplates.h"

namespace tvr {

const PathSources& SystemPathSources();

std::u16string ExpandPathVariables(std::u16string_view path);
std::u16string ExpandShellNames(std::u16string_view path);
std::u16string ExpandEnvironmentNames(std::u16string_view path, bool trimBeforeBackslash);

}  // namespace tvr
