#pragma once
// The wizard's page flow as decisions over the run's state: which page Next and Previous lead
// to, which pages take part, what leaving the Settings page checks. The window supplies what only
// it (or the system) can answer through TWizardHost; tests pass a fake.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "installer/logic/AppInfo.h"
#include "installer/logic/WizardPages.h"
#include "setup/logic/InstallManifest.h"

namespace installer {

enum class TMessageButtons : uint8_t { OK, YesNo, YesNoCancel };
// Results of a message dialog, as the dialogs number them.
inline constexpr int kMessageCancel = 2;
inline constexpr int kMessageYes = 6;
inline constexpr int kMessageNo = 7;

class TWizardHost {
 public:
  virtual ~TWizardHost() = default;
  virtual int ShowMessage(const std::u16string& title, const std::u16string& text, TMessageButtons buttons) = 0;
  // RestartInstaller("--alluser", elevated); the real one ends the process.
  virtual void RestartElevated() = 0;
  virtual std::vector<std::u16string> RunningProcesses() = 0;
  virtual void ShowProcessNames(const std::vector<std::u16string>& names) = 0;
  virtual bool LicenceAgreed() = 0;
  // The welcome page's choice, offered when this version is installed already: repair it as it
  // is (straight to the ready page), or go through licence and settings again.
  virtual bool RepairChosen() = 0;
  // The Settings page's path box and check boxes.
  virtual std::u16string PathText() = 0;
  virtual void SetPathText(const std::u16string& text) = 0;
  virtual bool DesktopChecked() = 0;
  virtual bool StartMenuChecked() = 0;
  virtual bool DirectoryExists(const std::u16string& folder) = 0;
  // Creates the folder with all missing levels; false when it cannot.
  virtual bool CreateFolders(const std::u16string& folder) = 0;
  // Why a folder may never be installed into (a folder of the system or the user, or above
  // one), or empty text; and what a folder holds (setup/logic/InstallManifest.h).
  virtual std::u16string WhyRefused(const std::u16string& folder) = 0;
  virtual setup::TFolderHolds FolderHolds(const std::u16string& folder) = 0;
  // Whether the drive of folder (its nearest existing parent's) has room for the installation;
  // true when the drive cannot be asked.
  virtual bool RoomFor(const std::u16string& folder) = 0;
  virtual void RunFinishAction() = 0;
};

// The state one decision reads and writes.
struct TWizardContext {
  TAppInfo& app;
  bool isAdmin = false;
  bool previousExists = false;
  bool hasAdditionalOptions = false;
  TFinishAction& finishAction;
  // ExpandPathVariables of "%PROGRAMFILES%" and "%SYSTEMROOT%".
  std::u16string programFiles;
  std::u16string systemRoot;
  TWizardHost& host;
  // The longest path of a file below the install folder (0: no limit).
  size_t longestFile = 0;
};

bool PageShown(uint8_t page, const TAppInfo& app, bool hasAdditionalOptions);
// 0: stay.
uint8_t NextPage(uint8_t page, TWizardContext& context);
// 0: none.
uint8_t PreviousPage(uint8_t page);
// The Next and Previous buttons: run NextPage (PreviousPage) until a shown page comes out; 0
// ends the walk at once (stay).
uint8_t WalkForward(uint8_t current, TWizardContext& context);
uint8_t WalkBackward(uint8_t current, TWizardContext& context);

// The switches the installer restarts with after a language change: the language first, then
// what was chosen so far, so the new window keeps it: the install type (all users only where
// already elevated, so the change asks for no elevation) and the folder once the Settings page
// has been left.
std::u16string LanguageRestartSwitches(std::u16string_view code, const TAppInfo& app, bool isAdmin,
                                       bool folderChosen);

// Leaving the Settings page: saves the check boxes, checks the path and saves it. Empty when
// accepted; otherwise the "DIALOGS" key of the refusal text (the refusal dialog is shown here).
std::u16string SaveSettingsPage(TWizardContext& context);
// The path check alone: empty or the refusal key. On success normalPath (when given) receives
// the path's normal form. Creates a missing parent folder of a path that is well formed.
std::u16string CheckInstallPath(const std::u16string& pathText, bool isAdmin, const std::u16string& programFiles,
                                const std::u16string& systemRoot, TWizardHost& host, size_t longestFile = 0,
                                std::u16string* normalPath = nullptr);

// Which buttons of the strip a page shows, and the Next button's caption key on page "mainui".
struct TPageButtons {
  bool language = false;
  bool previous = false;
  bool next = false;
  // Cancel, and the question before quitting: the pages before the install steps.
  bool cancel = false;
  std::u16string_view nextCaptionKey;
};
TPageButtons ButtonsForPage(uint8_t page);

// Whether Next can be pressed on the page: on the licence page only once the licence is agreed.
bool NextAllowed(uint8_t page, bool licenceAgreed, bool hasEula);

// The result page after the install: 9 with an error code, else 8.
uint8_t ResultPage(const std::u16string& installError);

}  // namespace installer
