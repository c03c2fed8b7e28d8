#pragma once
// The five install steps as decisions over a narrow set of actions: which action runs, in which
// order, and which error code a failure leaves in InstallError. The Windows build passes the real
// actions (InstallSteps.cpp); tests pass a recording fake.

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "setup/logic/ExitCode.h"

namespace installer {

// (resource name, destination template) pairs of the configuration's resource map.
using TResourceMapEntry = std::pair<std::u16string_view, std::u16string_view>;
using TResourceMap = std::span<const TResourceMapEntry>;

// Step 1's checks: what looks before anything is written. The install passes its actions; the
// dry run passes checks that only report.
class TInstallChecks {
 public:
  virtual ~TInstallChecks() = default;

  // True when the payload can be extracted safely as far as its structure, entry names and sizes
  // tell (its data is checked while extracting).
  virtual bool CheckPayload() = 0;
  // Puts back what a dead run of ours left beside folder (a previous installation moved aside, a
  // staging folder) and removes installer temporary folders of dead runs. False when the install
  // folder cannot be made consistent.
  virtual bool RepairInterruptedRuns(const std::u16string& folder) = 0;
  // The folder is new, empty or holds our installation made for it, and nothing in it is held
  // open. Says why not on the console.
  virtual bool CheckInstallFolder(const std::u16string& folder) = 0;
  // The folder's volume has room for the whole installation beside the previous one. Says what
  // is needed and free on the console when not.
  virtual bool CheckFreeSpace(const std::u16string& folder) = 0;
  // An update installer's payload lacks the files the new version keeps: the folder must hold
  // exactly the version it was made from, every file as its manifest says. True for a full
  // installer. Says why not on the console.
  virtual bool CheckUpdateBase(const std::u16string& folder) = 0;
};

// How RunInstallChecks goes on after a check fails.
enum class TCheckRun {
  StopAtFirst,  // the install: nothing more is looked at, nor touched
  ReportAll,    // the dry run: every check that does not need the one that failed still runs
};

// Runs step 1's checks of folder (the install folder; empty: the payload's check alone) in their
// order. The code the first failing check leaves, or empty text. A check that raises fails.
std::u16string RunInstallChecks(TInstallChecks& checks, const std::u16string& folder, TCheckRun run);

// The exit code a run whose steps (or dry run) left error ends with: an update over another
// version has a code of its own, so a deployment tool can install the full version instead.
setup::TExitCode InstallExitCode(std::u16string_view error);

class TInstallActions : public TInstallChecks {
 public:
  // Step 1: creates the folder's missing parents and this run's hidden staging folder beside it,
  // with a manifest made for the folder. The staging folder's path, or empty text.
  virtual std::u16string CreateStaging(const std::u16string& folder) = 0;
  // Step 2: the payload appended to the installer can be opened.
  virtual bool OpenPayload() = 0;
  // Writes an RCDATA resource of the installer to file; false when it cannot.
  virtual bool SaveResource(const std::u16string& name, const std::u16string& file) = 0;
  // Step 4: writes the embedded uninstaller to file, checked against its CRC-32; false (and no
  // file) when it cannot.
  virtual bool WriteUninstaller(const std::u16string& file) = 0;
  // Step 4, with the uninstaller: writes a copy of this installer to file (the record's repair
  // command), taking the installed one over when it is the same; false (and no file) when it
  // cannot.
  virtual bool KeepInstaller(const std::u16string& file) = 0;
  // Step 3: extracts the payload from the installer's own image into folder, checking every
  // entry's size and CRC-32; false on any failure.
  virtual bool ExtractPayload(const std::u16string& folder) = 0;
  virtual bool DirectoryExists(const std::u16string& folder) = 0;
  // Creates the folder and its missing parents; false when it cannot.
  virtual bool CreateFolders(const std::u16string& folder) = 0;
  // Copies a file, replacing the target; false when it cannot.
  virtual bool CopyToTarget(const std::u16string& from, const std::u16string& to) = 0;
  // Step 4: writes the install manifest into folder, made for the install folder, listing every
  // file the installation places. False when it cannot be written.
  virtual bool WriteManifest(const std::u16string& folder) = 0;
  // Step 4: checks the staged installation against its manifest and switches it in place of the
  // install folder, under a lock named after that folder that is held until EndSwitch. False (with
  // a console line) when the previous installation stays, or is put back, as it was.
  virtual bool SwitchIn(const std::u16string& folder, const std::u16string& staging) = 0;
  virtual void EndSwitch() = 0;
  // Removes this run's staging folder and the parent folders step 1 created for it, when empty.
  virtual void DiscardStaging(const std::u16string& staging) = 0;

  // Installs the icon font when the system lacks it; failures are the action's to report.
  virtual void InstallIconFont(bool allUsers) = 0;
  // Paths of the user's or the common shell folders by index (see system/ShellFolders.h).
  virtual std::u16string UserShellFolder(int index) = 0;
  virtual std::u16string CommonShellFolder(int index) = 0;
  // Writes "<folder>\Pelinor.lnk"; failures are the action's to report.
  virtual void CreateShortcutIn(const std::u16string& folder) = 0;
  // Raise on failure.
  virtual void RegisterAppModel(bool global) = 0;
  virtual void WriteUninstallRecord() = 0;

  // The configuration hooks; may raise.
  virtual std::u16string BeforeInstallHook() = 0;
  virtual std::u16string AfterInstallHook() = 0;
};

// This run's staging folder from step 1 until it is switched in or discarded; empty otherwise.
extern std::u16string StagingFolder;

// Runs install step 1 to 5 against AppInfo, TempFolder and InstallError; any other number does
// nothing. Errors never escape: they become codes in InstallError. A step that ends with an error
// discards the staging folder, so the previous installation is all that is left.
void RunInstallStep(int step, TInstallActions& actions, TResourceMap resourceMap);

}  // namespace installer
