#pragma once
// Radio button (window class "FXRadioButton"). Checking one, by click or by code, unchecks every
// other radio button with the same parent. BM_CLICK checks it; BM_GETCHECK reads it.
//
// The buttons of one parent are one group for the keyboard: Tab stops at the checked one (the
// first when none is), the arrow keys move to the next or previous one and check it.

#include "ui/Checkbox.h"

namespace vexa {

class FXRadioButton : public FXCheckBox {
 public:
  explicit FXRadioButton(FXControl* parent, const std::u16string& text = {});
  void SetChecked(bool checked) override;
  void Click() override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void PaintMark(FXCanvas& c, const RECT& box) override;
  LRESULT DialogCode(const MSG* message) override;
  void DescribeAccessible(FXAccessibleDescription& d) override;

 private:
  std::vector<FXRadioButton*> Group() const;
  void UpdateTabStops();
  void MoveInGroup(int step);
};

}  // namespace vexa
