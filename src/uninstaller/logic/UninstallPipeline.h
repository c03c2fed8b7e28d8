#pragma once
// The four uninstall steps as decisions over a narrow set of actions: which action runs, in which
// order, and which error code a failure leaves in UninstallError. The Windows build passes the
// real actions (UninstallSteps.cpp); tests pass a recording fake.

#include <string>

namespace uninstaller {

enum class TTreeRemoval {
  Removed,
  PartlyRemoved,  // entries in use or protected stayed, with the folders that hold them
  Refused,        // a folder that must never be removed as a whole: nothing was touched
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

  virtual bool DirectoryExists(const std::u16string& folder) = 0;
  // Removes the folder with everything below it, never following a link out of it. Raises when
  // the text is not a folder path.
  virtual TTreeRemoval RemoveTree(const std::u16string& folder) = 0;

  // Deletes the uninstall record of a per-user or an all-users installation; raises when it
  // exists and cannot be deleted.
  virtual void RemoveUninstallRecord(bool perUser) = 0;
};

// Runs uninstall step 1 to 3 against AppInfo and UninstallError; any other number does nothing.
// Every action of a step runs whatever an earlier one reported; a failure replaces the code in
// UninstallError and never escapes.
void RunUninstallStep(int step, TUninstallActions& actions);

}  // namespace uninstaller
