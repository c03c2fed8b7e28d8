#pragma once
// The uninstaller window's pages, by the Tag each page carries.

#include <cstdint>

namespace uninstaller {

enum : uint8_t {
  PageNone = 0,
  PageWelcome = 1,
  PageProcesses = 2,  // running copies of the application
  PageUninstall = 3,
  PageSuccess = 4,
  PageError = 5,
};

}  // namespace uninstaller
