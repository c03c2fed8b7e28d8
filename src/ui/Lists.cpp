#include "ui/Lists.h"

#include "ui/ThemeManager.h"
#include "ui/logic/TextLines.h"

namespace vexa {

FXLinearStringsList::FXLinearStringsList(FXControl* parent) : FXControl(parent, L"FXLinearStringsList") {
  Font = FXFont{ThemeManager().FormFont, 14};
  SetBounds(0, 0, 400, 100);
}

std::vector<std::u16string> FXLinearStringsList::Items() const { return SplitTextLines(Text()); }

void FXLinearStringsList::SetItems(const std::vector<std::u16string>& items) { SetText(JoinTextLines(items)); }

LRESULT FXLinearStringsList::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return FXControl::HandleMessage(msg, wp, lp);
}

void FXLinearStringsList::Paint(FXCanvas& c) {
  const FXColorSet& colors = CurrentColors();
  const FXColor back = BackgroundColor();
  c.Clear(back);
  const int lineHeight = MeasureTextAt(u"Ag", Font, c.Dpi()).cy;
  const int cellW = c.S(ItemWidth), cellH = lineHeight + 2 * c.S(ItemMargin);
  int x = 0, y = 0;
  for (const std::u16string& item : Items()) {
    if (Wrap && x > 0 && x + cellW > c.Width()) {
      x = 0;
      y += cellH + c.S(SpacingRow);
    }
    Gdiplus::RectF cell(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, cellW - 1.0f, cellH - 1.0f);
    c.FillRound(cell, c.Sf(4), colors.backgroundInterior);
    c.StrokeRound(cell, c.Sf(4), BlendColor(back, colors.foreground, 0.15), 1.0f);
    RECT tr{x + c.S(ItemMargin) + c.S(4), y, x + cellW - c.S(ItemMargin), y + cellH};
    c.Text(item, tr, Font, colors.foreground, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    x += cellW + c.S(SpacingColumn);
  }
}

}  // namespace vexa
