#pragma once
// The staged install on the real file system (the decisions are in logic/StagedInstall.h): the
// hidden staging folder beside the install folder, the repair of what a dead run of ours left
// there, the switch under a lock named after the install folder, and what this run created, for
// the rollback and the wizard's clean-up.

#include <optional>
#include <string>
#include <vector>

#include "setup/logic/InstallManifest.h"

namespace installer {

// Whether a new installation may replace installFolder (its files fit below the 260-character
// limit there; new, empty or ours, not a refused folder, nothing in it held open); a console
// line says why not. Writes nothing. Like the repair below,
// it looks under the install folder's lock, so never during another run's switch.
bool InstallFolderReplaceable(const std::u16string& installFolder);

// Holds installFolder's lock for a scope, unless this run holds it already. Whatever reads the
// installed files (the take-over of unchanged ones, the previous manifest, the space they save)
// reads under it: Windows does not rename a folder while a file in it is open, so another run's
// reads would fail its switch, and its open-file check would refuse ours.
class TInstalledFilesLook {
 public:
  explicit TInstalledFilesLook(const std::u16string& installFolder);
  ~TInstalledFilesLook();
  TInstalledFilesLook(const TInstalledFilesLook&) = delete;
  TInstalledFilesLook& operator=(const TInstalledFilesLook&) = delete;
  // False, with a console line, when the lock could not be had.
  bool Held() const { return held_; }

 private:
  bool taken_ = false;
  bool held_ = false;
};

// Puts right what dead runs of ours left beside installFolder (PlanRecovery) and removes the
// temporary folders of dead installer runs. False, with a console line, when a previous
// installation that must go back into installFolder cannot.
bool RepairInterruptedRuns(const std::u16string& installFolder);

// Creates installFolder's missing parents and this run's hidden staging folder beside it, holding
// manifest (made for installFolder). The staging folder's path without a trailing separator.
// Raises, leaving nothing behind, when it cannot.
std::u16string CreateStagingFolder(const std::u16string& installFolder, const setup::TInstallManifest& manifest);

// Creates folder and its missing parents (the wizard, for the folder above the install folder),
// noting each it made as this run's: the install records those above its folder, and the
// rollback removes them. False when folder cannot be made.
bool CreateFoldersForInstall(const std::u16string& folder);

// The folders above installFolder that its installation created, in normal form: those this
// run created, and those the previous installation there (previous: its manifest) recorded: an
// update creates none, and keeps what the first install made. Only what lies above installFolder.
std::vector<std::u16string> ParentsThisInstallationMade(const std::u16string& installFolder,
                                                        const std::optional<setup::TInstallManifest>& previous);

// Under the install folder's lock: repairs, checks that every file of files is in the staging
// folder with its size, and switches the staged installation in (SwitchIn). True when it is in
// place; the lock is then held until EndSwitch. False, with a console line, otherwise.
bool SwitchStagedIn(const std::u16string& installFolder, const std::u16string& staging,
                    const std::vector<setup::TManifestFile>& files);
void EndSwitch();

// Removes the staging folder and the parent folders CreateStagingFolder created, when empty.
void DiscardStagingFolder(const std::u16string& staging);

// The uninstall record writer found no record before it wrote one.
void NoteRecordCreated();

// The clean-up the wizard offers after a failure: this run's staging folder, the install folder
// when this run created it, the parent folders it created (when empty) and the record when this
// run created it. Never a previous installation or a folder that existed before. Failures are
// ignored: what can be removed is removed.
void RemoveWhatThisRunCreated();

}  // namespace installer
