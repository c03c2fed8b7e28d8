#include "ui/IconView.h"

namespace vexa {

FXIconView::FXIconView(FXControl* parent, const std::u16string& glyphs) : FXControl(parent, L"FXIconView") {
  SetBounds(0, 0, 45, 45);
  SetText(glyphs);
}

LRESULT FXIconView::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return FXControl::HandleMessage(msg, wp, lp);
}

void FXIconView::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_GRAPHIC;
  d.State |= STATE_SYSTEM_READONLY;
}

void FXIconView::Paint(FXCanvas& c) {
  c.Clear(BackgroundColor());
  RECT r{0, 0, c.Width(), c.Height()};
  // High contrast draws every glyph in the text colour.
  const FXColorSet& colors = CurrentColors();
  // A page's own colour (the error page's red) is shaded where the theme's background would
  // swallow it.
  const FXColor back = BackgroundColor();
  const FXColor ink = IconColor && !colors.highContrast ? WithContrast(*IconColor, back) : colors.foreground;
  const FXColor second = colors.highContrast ? colors.foreground
                                             : WithContrast(SecondaryColor ? *SecondaryColor : colors.accent, back);
  DrawGlyphs(c, Text(), r, Enabled() ? ink : BlendColor(ink, BackgroundColor(), 0.5), &second);
}

}  // namespace vexa
