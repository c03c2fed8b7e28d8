#pragma once
// Containers: FXLayout (pages and groups, window class "FXLayout") and FXScrollLayout (a
// vertically scrolling area, window class "FXScrollLayout"). Children are placed by their Align.

#include <optional>

#include "ui/Controls.h"

namespace vexa {

class FXLayout : public FXControl {
 public:
  explicit FXLayout(FXControl* parent);
  std::optional<FXColor> CustomBackground;  // not in high contrast
  // The other mode's background (thin separators that stand out in either mode).
  bool InvertedBackground = false;
  FXColor BackgroundColor() const override;

 protected:
  FXLayout(FXControl* parent, const wchar_t* className, DWORD style);
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  // A named layout is a group of controls; an unnamed one only arranges them.
  void DescribeAccessible(FXAccessibleDescription& d) override;
  bool TextIsName() const override { return false; }
};

class FXScrollLayout : public FXLayout {
 public:
  explicit FXScrollLayout(FXControl* parent);
  int ScrollPosition() const { return scroll_; }
  void ScrollTo(int logicalY);
  // Height of the content (bottom of the lowest child), logical pixels.
  int ContentHeight() const;
  void UpdateScrollBar();

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  POINT ChildOrigin() const override { return {0, -S(scroll_)}; }
  void Resized() override;

 private:
  int scroll_ = 0;
};

}  // namespace vexa
