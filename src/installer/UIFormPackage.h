#pragma once
// The package information sheet: a modal window over the wizard with the sheet text and a button
// that copies it to the clipboard.

#include <string>

#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Forms.h"
#include "ui/IconView.h"
#include "ui/TextBox.h"

namespace installer {

class TPackageInfo : public vexa::FXDialogForm {
 public:
  explicit TPackageInfo(vexa::FXCustomForm* owner);

  vexa::FXIconView* FXIconView1 = nullptr;
  vexa::FXTextBox* FXTextBox1 = nullptr;
  vexa::FXTextArea* DataSheet = nullptr;
  vexa::FXButton* FXButton1 = nullptr;
  vexa::FXButton* Navigation_Close = nullptr;

  void FormCreate();
  void Navigation_ExportClick();
};

// Navigation_InfoClick of the wizard: builds the sheet from the current state and shows it.
void ShowPackageInfo(vexa::FXCustomForm* owner);

}  // namespace installer
