#pragma once
// The five install steps as decisions over a narrow set of actions: which action runs, in which
// order, and which error code a failure leaves in InstallError. The Windows build passes the real
// actions (InstallSteps.cpp); tests pass a recording fake.

#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace installer {

// (resource name, destination template) pairs of the configuration's resource map.
using TResourceMapEntry = std::pair<std::u16string_view, std::u16string_view>;
using TResourceMap = std::span<const TResourceMapEntry>;

class TInstallActions {
 public:
  virtual ~TInstallActions() = default;

  // Step 1, before anything is touched: true when the payload can be extracted safely as far as
  // its structure and entry names tell (its data is checked while extracting).
  virtual bool CheckPayload() = 0;
  // Step 1: empties the folder when it holds our installation (an update), then creates it with
  // its parents. False when either fails, or when the folder holds anything that is not ours.
  virtual bool PrepareFolder(const std::u16string& folder) = 0;
  // Writes the install manifest at the root of the install folder, made for it: with no files
  // yet (step 1, so that what a failed run leaves is known as ours), or listing every file the
  // installation placed (step 4). False when it cannot be written.
  virtual bool WriteManifest(bool withFiles) = 0;
  // Writes an RCDATA resource of the installer to file; false when it cannot.
  virtual bool SaveResource(const std::u16string& name, const std::u16string& file) = 0;
  // Extracts the archive into folder and deletes the archive; false on any failure.
  virtual bool ExtractZip(const std::u16string& zip, const std::u16string& folder) = 0;
  virtual bool DirectoryExists(const std::u16string& folder) = 0;
  // Creates the folder and its missing parents; false when it cannot.
  virtual bool CreateFolders(const std::u16string& folder) = 0;
  // Copies a file, replacing the target; false when it cannot.
  virtual bool CopyToTarget(const std::u16string& from, const std::u16string& to) = 0;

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

// Runs install step 1 to 5 against AppInfo, TempFolder and InstallError; any other number does
// nothing. Errors never escape: they become codes in InstallError.
void RunInstallStep(int step, TInstallActions& actions, TResourceMap resourceMap);

}  // namespace installer
