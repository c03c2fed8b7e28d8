#pragma once
// The installer's wizard window: nine pages over the shared wizard frame. The decisions live in
// installer/logic (WizardFlow, InstallTicks, PackageSheet); this window shows and applies them.

// <windows.h> before the portable headers: its CreateDesktop macro must rename TAppInfo's member
// here as it does everywhere this header is used.
#include <windows.h>

#include <array>
#include <cstdint>

#include "installer/logic/WizardFlow.h"
#include "setup/WizardFrame.h"
#include "ui/Checkbox.h"
#include "ui/Edit.h"
#include "ui/Lists.h"
#include "ui/Progress.h"
#include "ui/RadioButton.h"

namespace installer {

// The last install step started; 0 before the first (ShowPage(PageInstalling) resets it).
extern int StepIndex;

class TFormMain : public setup::TWizardFrame, private TWizardHost {
 public:
  TFormMain();
  ~TFormMain() override;

  void FormCreate();
  void ShowPage(uint8_t tag);
  uint8_t NextPage(uint8_t page);
  uint8_t PreviousPage(uint8_t page);
  bool PageShown(uint8_t page);
  void FinishInstall();

  // Page 1
  vexa::FXButton* InstallType_AllUser = nullptr;
  vexa::FXButton* InstallType_ThisUser = nullptr;
  // Page 2
  vexa::CImage* Installer_Logo = nullptr;
  vexa::FXTextBox* Installer_NewUpdate = nullptr;
  vexa::FXTextBox* Program_Title = nullptr;
  vexa::FXTextBox* Program_Install_Description = nullptr;
  // Page 3
  vexa::FXLinearStringsList* Process_Names = nullptr;
  vexa::FXButton* Navigation_Terminate = nullptr;
  // Page 4
  vexa::FXRadioButton* Welcome_Repair = nullptr;
  vexa::FXRadioButton* Welcome_Reinstall = nullptr;
  vexa::FXRadioButton* License_Agree = nullptr;
  vexa::FXRadioButton* License_Disagree = nullptr;
  vexa::FXTextArea* EULA = nullptr;
  // A label and its value, in the rows of pages 5 and 6.
  struct TReadyRowControls {
    vexa::FXTextBox* label = nullptr;
    vexa::FXTextBox* value = nullptr;
  };
  // Page 5
  vexa::FXLayout* Option_Shortcut = nullptr;
  vexa::FXCheckBox* Create_Desktop = nullptr;
  vexa::FXCheckBox* Create_StartMenu = nullptr;
  vexa::FXLayout* Option_Path = nullptr;
  vexa::FXEdit* Option_SetPath = nullptr;
  vexa::FXButton* Option_Browse = nullptr;  // the system's folder picker
  // Below the path: the space needed, and the space free on the path's drive.
  std::array<TReadyRowControls, 2> Option_Space{};
  vexa::FXLayout* Option_Options = nullptr;
  vexa::FXScrollLayout* Settings_Scroll = nullptr;
  // Page 6: label and value of each summary row (folder, for whom, shortcuts, space)
  std::array<TReadyRowControls, 4> Ready_Rows{};
  // Page 7
  vexa::FXTextBox* FXTextBox2 = nullptr;
  vexa::FXProgress* Install_Progress = nullptr;
  // Page 8
  vexa::FXButton* Navigation_Run = nullptr;
  // Page 9
  vexa::FXTextBox* ctrl_text_error = nullptr;
  vexa::FXButton* FXButton1 = nullptr;

  static constexpr UINT_PTR kInstallTick = kFrameTimerBase + 1;
  // A moment after the path was typed: the space rows follow it.
  static constexpr UINT_PTR kSpaceTick = kFrameTimerBase + 2;

 private:
  void BuildPages();
  void BuildSettingsPage(vexa::FXLayout* page);
  void BuildReadyPage(vexa::FXLayout* page);
  // The summary of the settings as they stand.
  void FillReadySummary();
  // The space rows of the Settings page for the path as it stands.
  void ShowFolderSpace();
  void ArrangeSettingsGroups();
  TWizardContext Context();

  void NavClicker(vexa::FXControl* sender);
  void InstallType_AllUserCheck(vexa::FXControl* sender);
  void FormCloseQuery(bool& canClose);
  void InstallTickTimer();
  // The bar during a long step: done of total bytes of the way to the next step's mark.
  void ShowStepProgress(uint64_t done, uint64_t total);
  void Navigation_RunClick();
  void FXButton1Click();
  void Navigation_InfoClick();
  void Option_BrowseClick();

  // The Settings page has been left with its path accepted (a language change keeps it).
  bool folderChosen_ = false;
  // The result page is shown; closing no longer interrupts anything.
  bool installFinished_ = false;

  // TWizardHost
  int ShowMessage(const std::u16string& title, const std::u16string& text, TMessageButtons buttons) override;
  void RestartElevated() override;
  std::vector<std::u16string> RunningProcesses() override;
  void ShowProcessNames(const std::vector<std::u16string>& names) override;
  bool LicenceAgreed() override;
  bool RepairChosen() override;
  std::u16string PathText() override;
  void SetPathText(const std::u16string& text) override;
  bool DesktopChecked() override;
  bool StartMenuChecked() override;
  bool DirectoryExists(const std::u16string& folder) override;
  bool CreateFolders(const std::u16string& folder) override;
  std::u16string WhyRefused(const std::u16string& folder) override;
  setup::TFolderHolds FolderHolds(const std::u16string& folder) override;
  bool RoomFor(const std::u16string& folder) override;
  void RunFinishAction() override;
};

// Start-up steps 9 and 10: the icon font, the window and its message loop. Returns the exit code
// the loop ended with.
int RunWizardWindow();

}  // namespace installer
