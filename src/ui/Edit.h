#pragma once
// Text entry. FXEdit (window class "FXEdit") is one line, FXTextArea ("FXTextArea") many. Both
// hold a system edit control; their own window text is the edit's text (WM_GETTEXT and
// WM_SETTEXT reach it), so tests read and type through the usual messages.
//
// Keyboard: Tab, Shift+Tab, Escape and Enter belong to the window (next control, cancel,
// default button), also in a multi-line area; only an editable area keeps Enter for new lines.
// Screen readers meet the inner edit as the control: named by its label, its text the value.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/GdiOwners.h"

namespace vexa {

class FXEditBase : public FXControl {
 public:
  HWND EditHandle() const { return edit_; }
  FXFont Font;
  std::optional<FXColor> FontColor;
  void SetFont(const FXFont& font);
  int SelStart() const;
  int SelLength() const;
  void SetSelStart(int start);
  void SetSelLength(int length);
  void ThemeChanged() override;
  FXColor BackgroundColor() const override;
  TNotifyEvent OnChange;
  virtual bool IsReadOnly() const { return false; }
  // The control's own drawing and, after it, each line of text the inner edit shows.
  std::vector<FXPainted> Painted() const override;

 protected:
  FXEditBase(FXControl* parent, const wchar_t* className, DWORD editStyle);
  ~FXEditBase() override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  void Resized() override;
  void CreateEdit(DWORD editStyle);
  virtual RECT EditRect() const;  // device pixels inside the control
  virtual bool Multiline() const { return false; }
  // After the text was set from outside.
  virtual void TextSet() {}
  // After the system edit painted itself.
  virtual void EditPainted() {}
  void DescribeAccessible(FXAccessibleDescription& d) override;
  bool TextIsName() const override { return false; }
  int MarginX = 10;
  int MarginY = 6;
  bool EditFocused() const { return editFocused_; }
  // The colour the edit is told to write in.
  FXColor InkColor() const;
  // The lines of text the edit shows now, in this control's client pixels, each with the colour
  // read back from under it; asked only from outside (Painted), so painting costs nothing more.
  // A subclass that draws over the edit's text (EditPainted) names what it drew instead.
  virtual std::vector<FXPainted> EditLinesShown() const;
  // A line shown at r of the edit's client area, with the colour read back there from dc.
  FXPainted NoteEditLine(HDC dc, const std::u16string& text, RECT r, FXColor ink, bool wrapped) const;

 private:
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
  WNDPROC originalEditProc_ = nullptr;
  HWND edit_ = nullptr;
  UniqueBrush brush_;  // the colour of the last WM_CTLCOLOR* answer
  bool editFocused_ = false;
};

class FXEdit : public FXEditBase {
 public:
  explicit FXEdit(FXControl* parent, const std::u16string& text = {});
  // The end of the text is in view (a long path shows its end).
  bool TextFits() override;
  // Without the focus, a path too long for the box shows its start and its end with "…"
  // between them (the text itself stays whole; typing shows it as it is).
  bool PathEllipsis = false;

 protected:
  RECT EditRect() const override;
  // A text set from outside shows its end, where a path names its folder.
  void TextSet() override;
  void EditPainted() override;
  std::vector<FXPainted> EditLinesShown() const override;

 private:
  // The path as drawn without the focus: shortened in the middle, or empty when the edit shows
  // the text itself.
  std::u16string ShortenedPath() const;
};

enum class FXTextEncoding : uint8_t { UTF16LE, UTF8 };

class FXTextArea : public FXEditBase {
 public:
  explicit FXTextArea(FXControl* parent);

  bool ReadOnly() const { return readOnly_; }
  bool IsReadOnly() const override { return readOnly_; }
  void SetReadOnly(bool value);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool value);
  int TextMarginX() const { return MarginX; }
  int TextMarginY() const { return MarginY; }
  void SetTextMargins(int x, int y);

  // The line list: setting it drops one trailing line break of the text.
  std::vector<std::u16string> Lines() const;
  void SetLines(const std::vector<std::u16string>& lines);
  void AddLine(const std::u16string& line);
  void ClearLines();
  // Loads the text from bytes in the encoding; a byte-order mark is skipped. Raises on text
  // that is not valid in the encoding.
  void LoadFromStream(const std::vector<uint8_t>& bytes, FXTextEncoding encoding);

  // Characters the text's font may lack, drawn with the icon font over the edit's own drawing
  // (the package sheet's section marker, U+1F882). The text itself keeps them.
  std::vector<std::u16string> IconGlyphs;

 protected:
  bool Multiline() const override { return true; }
  void EditPainted() override;

 private:
  void Recreate();
  bool readOnly_ = false;
  bool wordWrap_ = true;
};

}  // namespace vexa
