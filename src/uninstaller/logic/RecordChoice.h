#pragma once
// Which uninstall record a run of the uninstaller uses, and whether it may act on it (portable:
// the registry, the folders and the rights are read by the caller).
//
// An all-users record lives where only administrators can write, a per-user one where any program
// of the user can. So a run that has its installation's folder (the "Uninstall.exe" in it, or the
// temporary copy that one made) uses only the record that names that very folder, the all-users
// record first; the installer's --uninstall hands over the hive it found the installation in, and
// only that hive's record is used. An all-users record that names a folder under a user profile
// is refused, and an all-users uninstall needs administrator rights, which only the installed
// "Uninstall.exe" (in a folder only administrators can change) may ask for by restarting itself.

#include <cstdint>
#include <string>
#include <vector>

#include "setup/logic/InstallManifest.h"
#include "setup/logic/InstallerShared.h"

namespace uninstaller {

// How this run came to be.
enum class TOrigin : uint8_t {
  Installed,  // an "Uninstall.exe" in the folder that holds our installation: its own folder
  Copy,       // the temporary copy an "Uninstall.exe" made of itself: its original's folder is known
  HandOver,   // the copy the installer's --uninstall wrote: the installer names the hive
  Elsewhere,  // started from any other folder (a copy made by hand, a test): per-user record first
};

struct TRecordSeen {
  bool exists = false;
  std::u16string location;  // "InstallLocation" as written
};

struct TRecordQuestion {
  TOrigin origin = TOrigin::Elsewhere;
  std::u16string installedIn;                                    // Installed and Copy
  setup::TInstallSupport hive = setup::TInstallSupport::Both;    // HandOver: AllUser or ThisUser
  TRecordSeen allUsers, perUser;
  bool isAdmin = false;
  // Folders whose contents are a user's own: the profiles' folder, this user's profile and its
  // known folders wherever they were moved.
  std::vector<std::u16string> userFolders;
  setup::TFoldCaseFn foldCase;  // the file system's letter case; ASCII when not given
};

struct TRecordChoice {
  bool found = false;  // false: no installation (exit 10)
  setup::TInstallSupport hive = setup::TInstallSupport::Both;  // AllUser or ThisUser when found
  std::u16string location;
  // The installed "Uninstall.exe" of an all-users installation, without administrator rights:
  // it restarts itself elevated from where it is.
  bool restartElevated = false;
  // Not empty: the record is not used; nothing is removed and the record stays (exit 2).
  std::u16string refusal;
};

TRecordChoice ChooseRecord(const TRecordQuestion& question);

// Whether folder is one of folders or lies below one (both normalised, letter case folded).
bool UnderAnyOf(const std::u16string& folder, const std::vector<std::u16string>& folders,
                const setup::TFoldCaseFn& foldCase = {});

}  // namespace uninstaller
