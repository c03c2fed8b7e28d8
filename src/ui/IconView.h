#pragma once
// A picture made of icon-font glyphs (window class "FXIconView"): the glyphs lie over each other
// in the same square, the font sized to it. The window text is the glyph string.

#include <optional>

#include "ui/Controls.h"

namespace vexa {

class FXIconView : public FXControl {
 public:
  explicit FXIconView(FXControl* parent, const std::u16string& glyphs = {});
  void SelectSegoe(const std::u16string& glyphs) { SetText(glyphs); }
  std::optional<FXColor> IconColor;     // the theme's foreground otherwise
  std::optional<FXColor> SecondaryColor; // glyphs after the first (e.g. a badge)

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  // A picture: named by AccessibleName or its hint, never by its glyphs.
  bool TextIsName() const override { return false; }
  void DescribeAccessible(FXAccessibleDescription& d) override;
};

}  // namespace vexa
