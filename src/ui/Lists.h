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

  int AccessibleItemCount() const override;
  void DescribeAccessibleItem(int index, FXAccessibleDescription& d) override;
  RECT AccessibleItemRect(int index) const override;
  // Every item's text fits its cell.
  bool TextFits() override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  void DescribeAccessible(FXAccessibleDescription& d) override;
  bool TextIsName() const override { return false; }

 private:
  // The cells of the items in client coordinates (device pixels), in item order.
  std::vector<RECT> Cells(int clientWidth, UINT dpi) const;
  RECT TextRect(const RECT& cell, UINT dpi) const;
};

}  // namespace vexa
