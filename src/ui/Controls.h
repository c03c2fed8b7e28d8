#pragma once
// The base of every toolkit window: one window procedure that binds the object at WM_NCCREATE,
// logical (96 DPI) bounds scaled to the window's DPI, alignment of children, hover, press, focus
// and double-buffered painting.
//
// Every control is a real child window whose window text is its caption and whose window class
// is the toolkit class name ("FXButton", "FXCheckBox", ...), so tests and screen readers can find
// it by class and text. Clickable controls take BM_CLICK; check boxes and radio buttons also
// answer BM_GETCHECK and take BM_SETCHECK.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "localization/TranslateComponent.h"
#include "ui/Accessible.h"
#include "ui/Graphics.h"
#include "ui/logic/ThemeColors.h"

namespace vexa {

class FXCustomForm;

enum class TAlign : uint8_t { None, Top, Bottom, Left, Right, Client };

struct TMargins {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  void All(int v) { Left = Top = Right = Bottom = v; }
};

// A control's place in its parent, in logical pixels (as SetBounds takes it).
struct FXBounds {
  int Left = 0, Top = 0, Width = 0, Height = 0;
};

using TNotifyEvent = std::function<void(class FXControl* sender)>;

class FXControl : public tvr::languages::ITranslatableComponent {
 public:
  // Creates the window at once. parent null only for top-level forms (see FXCustomForm).
  FXControl(FXControl* parent, const wchar_t* className, DWORD style = 0, DWORD exStyle = 0);
  virtual ~FXControl();
  FXControl(const FXControl&) = delete;
  FXControl& operator=(const FXControl&) = delete;

  HWND Handle() const { return hwnd_; }
  FXControl* Parent() const { return parent_; }
  FXCustomForm* Form();
  const std::vector<FXControl*>& Children() const { return children_; }

  std::u16string Name;
  int64_t Tag = 0;
  std::u16string Hint;

  std::u16string Text() const;
  void SetText(const std::u16string& text);

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  void SetBounds(int left, int top, int width, int height);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign a);
  TMargins Margins;   // space around the control when aligned
  TMargins Padding;   // inner space of a container for its aligned children
  void MarginsFill(int v) { Margins.All(v); RequestRealign(); }
  void PaddingFill(int v) { Padding.All(v); Realign(); }

  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  void BringToFront();

  // Positions the aligned children; called when the size or the children change.
  void Realign();
  // Applies the logical bounds to the window (after a DPI change, for the whole tree).
  void ApplyBounds(bool recursive);

  UINT Dpi() const;
  int S(int v) const { return MulDiv(v, static_cast<int>(Dpi()), 96); }

  // Integer properties by name for animations ("Left", "Top", "Width", "Height").
  virtual bool GetIntProperty(std::u16string_view name, int& value);
  virtual bool SetIntProperty(std::u16string_view name, int value);

  // The theme changed: recolour and repaint this control and its children.
  virtual void ThemeChanged();
  // The colour this control's own background shows (its parent's, unless it is a surface).
  virtual FXColor BackgroundColor() const;

  // Translation: the caption ("Text") and the hint; child controls in order.
  std::vector<tvr::languages::TTextProperty> TextProperties() override;
  std::vector<tvr::languages::ITranslatableComponent*> ChildControls() override;

  // Looks a descendant up by Name.
  FXControl* FindControl(std::u16string_view name);

  // Screen readers. The name is AccessibleName, else the text of LabelledBy, else the control's
  // own text, else its hint; AccessibleRole (when not 0) replaces the class's role.
  std::u16string AccessibleName;
  FXControl* LabelledBy = nullptr;
  long AccessibleRole = 0;
  FXAccessibleDescription AccessibleDescription();
  // Items without windows of their own (a list's entries), counted from 0; rectangles on screen.
  virtual int AccessibleItemCount() const { return 0; }
  virtual void DescribeAccessibleItem(int index, FXAccessibleDescription& d) { (void)index, (void)d; }
  virtual RECT AccessibleItemRect(int index) const {
    (void)index;
    return {};
  }

  // Whether the control shows all of its text inside its bounds, measured as it paints. The
  // registered message "FXQueryTextFit" asks it from outside (1 fits, 2 cut).
  virtual bool TextFits() { return true; }
  // What the last paint drew (FXPainted); "FXQueryPainted" with a window in wParam sends it
  // there as WM_COPYDATA, one record a line.
  virtual std::vector<FXPainted> Painted() const { return painted_; }

 protected:
  // Messages not handled here fall through to DefWindowProc.
  virtual LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  // Paints the whole client area; canvas coordinates are device pixels.
  virtual void Paint(FXCanvas& canvas);
  virtual bool Focusable() const { return false; }
  // The class's part of what screen readers are told (role, state, value).
  virtual void DescribeAccessible(FXAccessibleDescription& d);
  // Whether the window text names the control (not for glyph strings).
  virtual bool TextIsName() const { return true; }
  // Mouse or keyboard activation (BM_CLICK, Space, a mouse click; Enter for push buttons).
  virtual void Click() {}
  // Whether Enter on the focused control clicks it (push buttons) rather than the default button.
  virtual bool ClicksOnEnter() const { return false; }
  // The answer to WM_GETDLGCODE of a focusable control (keys the dialog manager leaves to it).
  virtual LRESULT DialogCode(const MSG* message);
  // Whether access keys are underlined now: the window shows keyboard cues.
  bool ShowsAccessKeys() const;
  virtual void MouseDown(int x, int y) {}
  virtual void Resized() { Realign(); }
  virtual void TextChanged() { Invalidate(); }
  // Where the children's coordinate origin lies (scrolling containers move it).
  virtual POINT ChildOrigin() const { return {0, 0}; }
  // Top-level forms: the logical client size follows the window.
  virtual void SyncTopLevelSize() {}

  void Invalidate();
  void RequestRealign();
  bool Hovered() const { return hover_; }
  bool Pressed() const { return pressed_; }
  bool Focused() const { return ::GetFocus() == hwnd_; }
  // For top-level windows: created by the form itself.
  struct TopLevelTag {};
  FXControl(TopLevelTag) {}
  void CreateTopLevel(HWND owner, const wchar_t* className, DWORD style, DWORD exStyle, int width, int height);
  FXControl* parent_ = nullptr;
  HWND hwnd_ = nullptr;

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  static void RegisterClassOnce(const wchar_t* className);
  void Place();
  void SetAlignedRect(int left, int top, int width, int height);

  std::vector<FXControl*> children_;
  std::vector<FXPainted> painted_;
  int left_ = 0, top_ = 0, width_ = 100, height_ = 30;
  TAlign align_ = TAlign::None;
  bool visible_ = true;
  bool enabled_ = true;
  bool hover_ = false;
  bool pressed_ = false;
  bool keyPressed_ = false;
  bool realigning_ = false;
  friend class FXCustomForm;
};

// The palette in force (theme manager's current colours).
const FXColorSet& CurrentColors();
bool IsDarkTheme();

}  // namespace vexa
