#pragma once
// The four uninstall steps as decisions over a narrow set of actions: which action runs, in which
// order, and which error code a failure leaves in the run's UninstallError (UninstallRun.h). The
// Windows build passes the real actions (UninstallSteps.cpp); tests pass a recording fake.
//
// The install folder the record names is removed only when it holds our installation made for
// it (setup/logic/InstallManifest.h), and then only what its manifest lists: files the
// application made or the user put there stay, are named, and keep nobody from success. When the
// folder is not ours (or start-up refused the record: AppInfo.Refusal), the run touches nothing,
// ends with DELETE_FILES and keeps the record, so the user can repair or retry. The record goes
// only once every file of the installation is gone; a shortcut or registration that stays does
// not keep it.

#include <optional>
#include <string>
#include <vector>

#include "setup/logic/InstallManifest.h"

namespace uninstaller {

enum class TTreeRemoval {
  Removed,
  PartlyRemoved,  // entries in use or protected stayed, with the folders that hold them
  Refused,        // a folder that must never be removed as a whole: nothing was touched
};

struct TTreeRemovalResult {
  TTreeRemoval outcome = TTreeRemoval::Removed;
  std::u16string firstLeft;  // PartlyRemoved: the first file or folder that stayed
  std::u16string reason;     // Refused: why
  std::vector<std::u16string> kept;  // what the installation's manifest does not list: left on purpose
  // Removed: the folder itself, emptied, stays while another program keeps it (its current folder).
  std::u16string emptyFolderStays;
};

class TUninstallActions {
 public:
  virtual ~TUninstallActions() = default;

  // The configuration hooks; may raise.
  virtual std::u16string BeforeUninstallHook() = 0;
  virtual std::u16string AfterUninstallHook() = 0;

  // Paths of the user's or the common shell folders by index (see system/ShellFolders.h).
  virtual std::u16string UserShellFolder(int index) = 0;
  virtual std::u16string CommonShellFolder(int index) = 0;
  // Deletes "<folder>\Pelinor.lnk" when it exists; raises when it exists and cannot be deleted.
  virtual void DeleteShortcutIn(const std::u16string& folder) = 0;
  // Removes the app user model registration: the user's when perUser, else every one present.
  // Raises on failure.
  virtual void UnregisterAppModel(bool perUser) = 0;

  // What the install folder holds; a folder that may never be removed (a folder of the system
  // or the user, or above one) is SomethingElse, with the reason.
  virtual setup::TFolderVerdict JudgeInstallFolder(const std::u16string& folder) = 0;
  // The manifest of our installation in folder (of the record's kind), when it has one.
  virtual std::optional<setup::TInstallManifest> ReadManifest(const std::u16string& folder) = 0;
  virtual bool DirectoryExists(const std::u16string& folder) = 0;
  // Removes the folder with everything below it, never following a link out of it; for an
  // installation only what its manifest lists (what it does not list is kept), the manifest
  // last. Raises when the text is not a folder path.
  virtual TTreeRemovalResult RemoveTree(const std::u16string& folder, bool installation) = 0;
  // Removes the folder when it exists and is empty; never anything in it.
  virtual void RemoveFolderIfEmpty(const std::u16string& folder) = 0;

  // Deletes the uninstall record of a per-user or an all-users installation; raises when it
  // exists and cannot be deleted.
  virtual void RemoveUninstallRecord(bool perUser) = 0;

  // One line for the console of a silent run.
  virtual void Log(const std::u16string& line) = 0;
};

// What the run left behind, in order: for the result page.
struct TLeftover {
  bool notOurs = false;  // the recorded install folder, which does not hold this application
  std::u16string path;   // otherwise a file, folder or shortcut that could not be deleted
};

struct TUninstallOutcome {
  bool refused = false;    // the install folder is not ours: nothing was touched, the record stays
  bool filesGone = false;  // every file of the installation is gone (or was never there)
  std::vector<TLeftover> left;
  std::vector<std::u16string> kept;  // in the install folder, not installed by us: it stays
  // The install folder, empty, that another program keeps for now (a command prompt whose
  // current folder it is): the uninstall is complete, and the folder goes once it is let go.
  std::u16string emptyFolderStays;
  // The folders above the install and data folders that the installation made (its manifest
  // says so), innermost first: step 4 removes each that is empty, and no other.
  std::vector<std::u16string> madeParents;
};

// The one line that says the emptied install folder stays while another program keeps it.
std::u16string EmptyFolderStaysLine(const std::u16string& folder);

struct TUninstallRun;

// Runs uninstall step 1 to 4 of run (its AppInfo, UninstallError and UninstallOutcome, which
// step 1 starts afresh); any other number does nothing. Every action of a step runs whatever an
// earlier one reported; a failure replaces the code in UninstallError and never escapes.
void RunUninstallStep(TUninstallRun& run, int step, TUninstallActions& actions);

}  // namespace uninstaller
