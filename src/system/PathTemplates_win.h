#pragma once
// Path-template expansion against the real environment and registry.

#include <string>
#include <string_view>

#include "system/PathTemplates.h"

namespace tvr {

// The real process environment and Explorer "Shell Folders" keys.
const PathSources& SystemPathSources();

}  // namespace tvr
