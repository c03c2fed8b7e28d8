#pragma once
// The installer wizard's pages, by the Tag each page carries.

#include <cstdint>

namespace installer {

enum TWizardPage : uint8_t {
  PageNone = 0,
  PageInstallPick = 1,  // per user or for all users
  PageWelcome = 2,
  PageProcesses = 3,  // running copies of the application
  PageLicense = 4,
  PageSettings = 5,
  PageReady = 6,
  PageInstalling = 7,
  PageSuccess = 8,
  PageError = 9,
};

}  // namespace installer
