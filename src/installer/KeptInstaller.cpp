#include "installer/KeptInstaller.h"

#include <windows.h>

#include <optional>
#include <stdexcept>

#include "installer/InstalledFile.h"
#include "installer/UnchangedFiles.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/InstallPipeline.h"
#include "setup/InstallFolder.h"
#include "setup/Relaunch.h"
#include "setup/RunLog.h"
#include "setup/logic/ExitCode.h"
#include "system/Files_win.h"
#include "system/ProcessExit.h"
#include "system/Random_win.h"
#include "system/Text.h"
#include "system/WinError_win.h"
#include "system/WinText_win.h"

namespace installer {
namespace {

// Where LeaveInstallFolder put this program's file, and where it came from.
struct TMovedOut {
  std::u16string from, to;
};
TMovedOut& MovedOut() {
  static TMovedOut moved;
  return moved;
}

void PutBackOrDelete() {
  const TMovedOut& moved = MovedOut();
  if (moved.to.empty()) return;
  // A run that restarted itself goes on from the moved file.
  const int code = tvr::NotedExitCode();
  if (code == setup::Code(setup::TExitCode::Restarted) || code == setup::Code(setup::TExitCode::RestartedElevated)) {
    setup::Log(u"The restarted installer runs from " + moved.to);
    return;
  }
  // A run that switched in a new installation has written its own copy there.
  if (!tvr::FileExists(moved.from) && tvr::DirectoryExists(tvr::ExtractFileDir(moved.from)) &&
      ::MoveFileExW(tvr::W(tvr::ExtendedPath(moved.to)), tvr::W(tvr::ExtendedPath(moved.from)), 0)) {
    setup::Log(u"Put back " + moved.from);
    return;
  }
  setup::StartSelfDelete(moved.to);
}

}  // namespace

void LeaveInstallFolder() {
  const std::u16string own = tvr::OwnExecutablePath();
  if (AppInfo.InstallPath.empty()) return;
  const std::u16string kept = AppInfo.Calculate_KeptInstallerPath();
  // Beside the folder: the same volume, where a running program's file may be renamed, and a
  // folder that only the installation's owner changes as the install folder's parent.
  const std::u16string beside = tvr::ExcludeTrailingPathDelimiter(AppInfo.InstallPath) + u".repair-";
  if (!kept.empty() && tvr::StartsWith(tvr::FoldPathCase(own), tvr::FoldPathCase(beside))) {
    // Restarted (elevated) by a run that had moved it: this run ends what that one began.
    MovedOut() = {kept, own};
    tvr::AddFinaliser(PutBackOrDelete);
    return;
  }
  if (!setup::SameInstallFolder(tvr::ExtractFileDir(own), AppInfo.InstallPath, tvr::FoldPathCase)) return;
  const std::u16string to = beside + tvr::RandomString(8, tvr::RandomLower | tvr::RandomDigits) + u".exe";
  if (!::MoveFileExW(tvr::W(tvr::ExtendedPath(own)), tvr::W(tvr::ExtendedPath(to)), 0)) {
    // The open-file check of step 1 names the file then.
    setup::Log(u"Cannot move " + own + u" out of the install folder: " +
               tvr::Utf8ToUtf16(tvr::SystemErrorText(::GetLastError())));
    return;
  }
  MovedOut() = {own, to};
  tvr::NoteOwnExecutableMoved(to);
  tvr::AddFinaliser(PutBackOrDelete);
  setup::Log(u"Moved this program out of the install folder to " + to);
}

setup::TManifestFile KeptInstallerLine() {
  static const setup::TManifestFile line = [] {
    const std::u16string own = tvr::OwnExecutablePath();
    std::optional<TInstalledFile> opened = OpenInstalled(tvr::ExtendedPath(own));
    const std::optional<TFileDigest> digest = opened ? DigestOf(*opened) : std::nullopt;
    if (!digest) throw std::runtime_error("Cannot read " + tvr::Utf16ToUtf8(own));
    return setup::TManifestFile{std::u16string(kKeptInstallerExe), digest->size, digest->sha256};
  }();
  return line;
}

bool WriteKeptInstaller(const std::u16string& target) {
  const std::u16string own = tvr::OwnExecutablePath();
  // The moved-out file is the installed copy: linked back where the volume keeps links.
  if (!MovedOut().to.empty() && ::CreateHardLinkW(tvr::W(tvr::ExtendedPath(target)), tvr::W(tvr::ExtendedPath(own)), nullptr)) {
    setup::Log(u"Taken over from the installed version: " + target);
    return true;
  }
  if (!CopyIntoStaging(own, target, AppInfo.InstallPath, StagingFolder)) return false;
  setup::Log(u"Written or taken over: " + target);
  return true;
}

}  // namespace installer
