#pragma once
// Radio button (window class "FXRadioButton"). Checking one, by click or by code, unchecks every
// other radio button with the same parent. BM_CLICK checks it; BM_GETCHECK reads it.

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
};

}  // namespace vexa
