#pragma once
// Check box (window class "FXCheckBox"); the window text is its label. BM_CLICK toggles it,
// BM_GETCHECK reads it, BM_SETCHECK sets it without firing OnCheck.

#include "ui/Controls.h"

namespace vexa {

class FXCheckBox : public FXControl {
 public:
  explicit FXCheckBox(FXControl* parent, const std::u16string& text = {});
  bool Checked() const { return checked_; }
  virtual void SetChecked(bool checked);
  FXFont Font;
  TNotifyEvent OnCheck;
  TNotifyEvent OnClick;
  void Click() override;
  bool TextFits() override;

 protected:
  FXCheckBox(FXControl* parent, const wchar_t* className, const std::u16string& text);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  bool Focusable() const override { return true; }
  LRESULT DialogCode(const MSG* message) override;
  void DescribeAccessible(FXAccessibleDescription& d) override;
  // The part of the control right of the mark, where the label goes (device pixels).
  RECT LabelRect(int width, int height) const;
  // The mark, drawn in the square at the left.
  virtual void PaintMark(FXCanvas& c, const RECT& box);
  bool checked_ = false;
};

}  // namespace vexa
