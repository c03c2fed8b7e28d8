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
  // Buttons that Enter and Escape press (set by the buttons' Default and Cancel). Without a
  // cancel button, or while it is hidden, Escape closes the window (through OnCloseQuery) where
  // it has a close box.
  FXControl* DefaultButton = nullptr;
  FXControl* CancelButton = nullptr;

  // Gives the keyboard focus to the control, or, while the form is not the active window, to
  // the control the form will focus when it is activated again.
  void FocusControl(HWND control);
  // What a screen reader reads after the form's name (a message dialog's message).
  std::u16string Description;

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
  void DescribeAccessible(FXAccessibleDescription& d) override;

  HWND owner_ = nullptr;
  FXCustomForm* ownerForm_ = nullptr;

 private:
  int titleBarHeight_ = 32;
  bool modal_ = false;
  bool closing_ = false;
  int hotBox_ = 0;  // 1 close, 2 minimize
  std::unique_ptr<FXSmoke> smoke_;
  HWND savedFocus_ = nullptr;  // restored when the form is activated again
  // A button that can be pressed now.
  static bool Usable(FXControl* button);
  // Shows or hides the focus cues as the system's keyboard-cue setting says.
  void InitFocusCues();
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
// The first key shows the focus cues of the window.
bool PreTranslateToolkitMessage(MSG& msg);
// The first control of container that Tab would reach (visible, enabled, a tab stop), in tab
// order; null when it holds none.
HWND FirstTabStop(HWND container);

}  // namespace vexa
