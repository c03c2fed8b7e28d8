#pragma once
// The uninstaller's window: five pages over the installer's wizard frame (welcome with the data
// choice, running programs, uninstalling, success, error). The decisions live in
// uninstaller/logic (UninstallFlow) and installer/logic (StepTicks); this window applies them.

#include <cstdint>

#include "setup/WizardFrame.h"
#include "ui/Checkbox.h"
#include "ui/Progress.h"
#include "uninstaller/logic/UninstallPages.h"

namespace uninstaller {

struct TUninstallRun;

class TFormMain : public setup::TWizardFrame {
 public:
  explicit TFormMain(TUninstallRun& run);
  ~TFormMain() override;

  void FormCreate();
  void ShowPage(uint8_t tag);
  uint8_t NextPage(uint8_t page);
  void FinishUninstall();

  // Page 1
  vexa::CImage* Installer_Logo = nullptr;
  vexa::FXTextBox* Program_title = nullptr;
  vexa::FXCheckBox* Option_RemoveProgramData = nullptr;
  vexa::FXTextBox* Program_Install_Description = nullptr;
  // Page 2
  vexa::FXLinearStringsList* Process_Names = nullptr;
  vexa::FXButton* Navigation_Terminate = nullptr;
  // Page 3
  vexa::FXProgress* Uninstall_Progress = nullptr;
  vexa::FXTextBox* FXTextBox2 = nullptr;
  // Page 5
  vexa::FXTextBox* ctrl_text_error = nullptr;
  vexa::FXTextBox* ctrl_text_left = nullptr;  // what stayed on the computer
  vexa::FXTextBox* ctrl_text_kept = nullptr;  // success page: what was not ours to remove

  static constexpr UINT_PTR kUninstallTick = kFrameTimerBase + 1;

 private:
  TUninstallRun& run_;
  // Page tag shown now (PageNone before the first) and the last uninstall step started.
  uint8_t currentPage_ = PageNone;
  int stepIndex_ = 0;

  void BuildPages();
  void BuildWelcomePage(vexa::FXLayout* page);

  void NavClicker(vexa::FXControl* sender);
  void UninstallTickTimer();
  void FormCloseQuery(bool& canClose);

  // The result page is shown; closing no longer interrupts anything.
  bool uninstallFinished_ = false;
};

// Start-up's last step: the window over run and its message loop. Returns the exit code the loop
// ended with.
int RunUninstallWindow(TUninstallRun& run);

}  // namespace uninstaller
