#include "installer/RunMarker.h"

#include <windows.h>

#include <vector>

#include "system/Handle_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

// In the global namespace, so that an elevated run and a user's run (or another session) see
// each other's markers.
std::u16string MarkerName(const std::u16string& token) { return u"Global\\TavsInstallerRun-" + token; }

std::vector<tvr::UniqueHandle>& Held() {
  static std::vector<tvr::UniqueHandle> held;
  return held;
}

}  // namespace

void HoldRunMarker(const std::u16string& token) {
  tvr::UniqueHandle marker(::CreateMutexW(nullptr, FALSE, tvr::W(MarkerName(token))));
  if (!marker) tvr::ThrowLastError("Cannot create the run marker " + tvr::Utf16ToUtf8(MarkerName(token)));
  Held().push_back(std::move(marker));
}

bool RunMarkerHeld(const std::u16string& token) {
  tvr::UniqueHandle marker(::OpenMutexW(SYNCHRONIZE, FALSE, tvr::W(MarkerName(token))));
  // A marker of another user's (elevated) run exists but may not be opened: it still runs.
  return marker || ::GetLastError() == ERROR_ACCESS_DENIED;
}

}  // namespace installer
