#pragma once
// Text entry. FXEdit (window class "FXEdit") is one line, FXTextArea ("FXTextArea") many. Both
// hold a system edit control; their own window text is the edit's text (WM_GETTEXT and
// WM_SETTEXT reach it), so tests read and type through the usual messages.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/Controls.h"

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

 protected:
  FXEditBase(FXControl* parent, const wchar_t* className, DWORD editStyle);
  ~FXEditBase() override;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  void Resized() override;
  void CreateEdit(DWORD editStyle);
  virtual RECT EditRect() const;  // device pixels inside the control
  int MarginX = 10;
  int MarginY = 6;

 private:
  static LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
  WNDPROC originalEditProc_ = nullptr;
  HWND edit_ = nullptr;
  HBRUSH brush_ = nullptr;
  bool editFocused_ = false;
};

class FXEdit : public FXEditBase {
 public:
  explicit FXEdit(FXControl* parent, const std::u16string& text = {});

 protected:
  RECT EditRect() const override;
};

enum class FXTextEncoding : uint8_t { UTF16LE, UTF8 };

class FXTextArea : public FXEditBase {
 public:
  explicit FXTextArea(FXControl* parent);

  bool ReadOnly() const { return readOnly_; }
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

 private:
  void Recreate();
  bool readOnly_ = false;
  bool wordWrap_ = true;
};

}  // namespace vexa
