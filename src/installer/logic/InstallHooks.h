#pragma once
// The configuration's hooks around the install: empty text means success, any other text
// describes the failure and becomes the suffix of a "CPI_" error code.

#include <string>

namespace installer::hooks {

inline std::u16string BeforeInstallHook() { return {}; }
inline std::u16string AfterInstallHook() { return {}; }

}  // namespace installer::hooks
