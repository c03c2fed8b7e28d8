#pragma once
// A list of text items laid out in rows of fixed-width cells (window class
// "FXLinearStringsList"). Its window text is the items joined with CR LF, and setting the window
// text sets the items.

#include <string>
#include <vector>

#include "ui/Controls.h"

namespace vexa {

class FXLinearStringsList : public FXControl {
 public:
  explicit FXLinearStringsList(FXControl* parent);
  std::vector<std::u16string> Items() const;
  void SetItems(const std::vector<std::u16string>& items);
  int ItemWidth = 150;
  int SpacingRow = 8;
  int SpacingColumn = 8;
  bool Wrap = true;
  int ItemMargin = 5;
  FXFont Font;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
};

}  // namespace vexa
