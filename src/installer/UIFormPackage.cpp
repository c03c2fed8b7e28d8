#include "installer/UIFormPackage.h"

#include <memory>

#include "installer/PreviousInstall.h"
#include "installer/logic/AppInfo.h"
#include "installer/logic/PackageSheet.h"
#include "localization/AppLocalizationsGlobal.h"
#include "setup/WizardFrame.h"
#include "ui/Clipboard.h"
#include "ui/logic/Spacing.h"

namespace installer {
namespace {

using namespace vexa;

// A null owner is allowed: the window then opens without a parent.
FXFormCreateArgs SheetArgs(FXCustomForm* owner) {
  FXFormCreateArgs args;
  args.Owner = owner ? owner->Handle() : nullptr;
  args.OwnerForm = owner;
  args.ClientWidth = 584;
  args.ClientHeight = 436;
  args.TitleBarHeight = 32;
  args.TitleBarCaption = true;
  args.TitleBarClose = true;
  return args;
}

std::u16string PackageUi(std::u16string_view key) { return tvr::languages::Translate(key, u"packageui"); }

}  // namespace

TPackageInfo::TPackageInfo(FXCustomForm* owner) : FXDialogForm(SheetArgs(owner)) {
  SetCaption(u"[[packageui@caption]]");

  // The theme's margin between the window's edges and everything in it.
  auto* top = new FXLayout(this);
  top->SetHeight(40);
  top->Margins.Left = top->Margins.Right = WindowMargin;
  top->SetAlign(TAlign::Top);
  FXIconView1 = new FXIconView(top, u"\uF0E3");
  FXIconView1->Name = u"FXIconView1";
  FXIconView1->SetWidth(40);
  FXIconView1->SetAlign(TAlign::Left);
  FXTextBox1 = new FXTextBox(top, u"[[packageui@title]]");
  FXTextBox1->Name = u"FXTextBox1";
  FXTextBox1->SetFont(UiFont(20, true));
  FXTextBox1->LayoutVertical = FXLayout3::Center;
  FXTextBox1->Margins.Left = 5;
  FXTextBox1->SetAlign(TAlign::Client);

  auto* bottom = new FXLayout(this);
  bottom->SetHeight(35);
  bottom->Margins.Left = bottom->Margins.Right = bottom->Margins.Bottom = WindowMargin;
  bottom->SetAlign(TAlign::Bottom);
  FXButton1 = new FXButton(bottom, u"[[packageui@btn_copy]]");
  FXButton1->Name = u"FXButton1";
  FXButton1->Image.SelectSegoe(u"\uE16F");
  FXButton1->StateText = u"[[packageui@btn_copied]]";
  FXButton1->StateImage.SelectSegoe(u"\uE73E");
  FXButton1->AutoStateToggle = true;
  FXButton1->SetWidth(150);
  FXButton1->SetAlign(TAlign::Left);
  FXButton1->OnClick = [this](FXControl*) { Navigation_ExportClick(); };
  Navigation_Close = new FXButton(bottom, u"[[packageui@btn_close]]");
  Navigation_Close->Name = u"Navigation_Close";
  Navigation_Close->Image.SelectSegoe(u"\uE10A");
  Navigation_Close->ModalResult = mrClose;
  Navigation_Close->SetWidth(150);
  Navigation_Close->SetAlign(TAlign::Right);

  DataSheet = new FXTextArea(this);
  DataSheet->Name = u"DataSheet";
  DataSheet->SetReadOnly(true);
  // The wizard's text size, with room between the text and the box.
  DataSheet->SetTextMargins(10, 8);
  DataSheet->SetFont(UiFont(15));
  DataSheet->Margins = TMargins{WindowMargin, 5, WindowMargin, 8};
  DataSheet->SetAlign(TAlign::Client);
  DataSheet->LabelledBy = FXTextBox1;
  // The section marker is drawn from the icon font: few text fonts have U+1F882.
  DataSheet->IconGlyphs = {u"\U0001F882"};
  // The sheet comes first for the keyboard and takes the focus; Escape closes the window.
  DataSheet->BringToFront();
  Navigation_Close->SetCancel(true);
  Realign();
}

void TPackageInfo::FormCreate() {
  setup::TranslateControlTree(this);
  // The copied state's caption is no window text; it is fetched by key.
  if (tvr::languages::GlobalLanguageManager) FXButton1->StateText = PackageUi(u"btn_copied");
}

// Copies the whole sheet, whatever part of it is selected.
void TPackageInfo::Navigation_ExportClick() { CopyTextToClipboard(Handle(), DataSheet->Text()); }

void ShowPackageInfo(FXCustomForm* owner) {
  auto sheet = std::make_unique<TPackageInfo>(owner);
  sheet->FormCreate();
  // The theme's text colour: black on the light theme, readable on the dark one.
  sheet->DataSheet->SetText(u"");
  sheet->DataSheet->SetText(PackageSheetText({AppInfo, PreviousInstall, AppInfo.Calculate_RunURI()}));
  // Puts the caret at the start with nothing selected, so the sheet opens at its top.
  sheet->DataSheet->SetSelStart(0);
  sheet->DataSheet->SetSelLength(0);
  sheet->ShowModal();
}

}  // namespace installer
