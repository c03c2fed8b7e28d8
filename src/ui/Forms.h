#pragma once
// Top-level windows of the toolkit. The whole window is client area: the form draws its own
// title bar (caption, close box) in a strip at the top, so it looks the same on every system.
//
// Window classes: "FXForm" (main windows), "FXDialogForm" (dialogs and sheets), "FXSmoke" (the
// dimming overlay).

#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/ThemeManager.h"
#include "ui/logic/DialogTypes.h"

namespace vexa {

class FXSmoke;

struct FXFormCreateArgs {
  HWND Owner = nullptr;
  FXCustomForm* OwnerForm = nullptr;
  int ClientWidth = 640;   // logical pixels
  int ClientHeight = 480;
  int TitleBarHeight = 32; // 0: no title bar strip
  bool TitleBarCaption = true;
  bool TitleBarClose = true;
  bool TitleBarMinimize = false;
  bool AppWindow = false;  // its own taskbar button
};

class FXCustomForm : public FXControl {
 public:
  ~FXCustomForm() override;

  std::u16string Caption() const { return Text(); }
  void SetCaption(const std::u16string& caption) { SetText(caption); }

  int TitleBarHeight() const { return titleBarHeight_; }
  void SetTitleBarHeight(int height);
  bool TitleBarClose = true;
  bool TitleBarMinimize = false;
  bool TitleBarCaption = true;
  // Fade the recolouring on theme changes (off for the toolkit's forms).
  bool AllowThemeChangeAnimation = false;

  // Shows the window (not modal).
  void Show();
  void Hide();
  void CenterOnScreen();
  void CenterOver(HWND other);
  // Runs a modal loop until ModalResult is set; the owner is disabled meanwhile.
  TModalResult ShowModal();
  TModalResult ModalResult = mrNone;
  // Asks OnCloseQuery, then ends the modal loop (mrCancel) or closes the window.
  void Close();
  bool IsModal() const { return modal_; }

  std::function<void(FXCustomForm* sender, FXThemeType type)> OnThemeChange;
  std::function<void(FXCustomForm* sender, bool& canClose)> OnCloseQuery;
  std::function<void(FXCustomForm* sender)> OnClose;

  // Dims the form with the smoke overlay (fades in 0.1 s, out 0.3 s).
  void SetSmoke(bool on);
  bool SmokeVisible() const;

  // Called by the theme manager.
  void ApplyTheme(FXThemeType type);
  FXColor BackgroundColor() const override;
  // Buttons that Enter and Escape press (set by the buttons' Default and Cancel).
  FXControl* DefaultButton = nullptr;
  FXControl* CancelButton = nullptr;

 protected:
  FXCustomForm(const wchar_t* className, const FXFormCreateArgs& args);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  void SyncTopLevelSize() override;
  // Whether a client point (device pixels) drags the window.
  virtual bool IsDragArea(POINT client) const;
  virtual void Moved() {}
  RECT CloseBoxRect() const;
  RECT MinimizeBoxRect() const;

  HWND owner_ = nullptr;
  FXCustomForm* ownerForm_ = nullptr;

 private:
  int titleBarHeight_ = 32;
  bool modal_ = false;
  bool closing_ = false;
  int hotBox_ = 0;  // 1 close, 2 minimize
  std::unique_ptr<FXSmoke> smoke_;
};

// A main window: own taskbar button; closing it ends the message loop of the program.
class FXForm : public FXCustomForm {
 public:
  explicit FXForm(const FXFormCreateArgs& args);
  bool QuitOnClose = true;
};

// Dialog windows and sheets: centred over their parent form, which is dimmed while the dialog
// is modal and follows it when it is dragged.
class FXDialogForm : public FXCustomForm {
 public:
  explicit FXDialogForm(const FXFormCreateArgs& args);
  bool AutoCenter = false;
  bool AutoSmoke = false;
  bool AutoMoveParent = false;
  FXCustomForm* ParentForm() const { return ownerForm_; }
  // Modal loop with the parent's smoke on for exactly its time.
  TModalResult ShowModal();

 protected:
  bool IsDragArea(POINT client) const override;
  void Moved() override;
};

// Runs the message loop until the main form closes (PostQuitMessage).
int RunMessageLoop();
// Keyboard handling shared by the loops: Tab order, Enter and Escape on default/cancel buttons.
bool PreTranslateToolkitMessage(MSG& msg);

}  // namespace vexa
