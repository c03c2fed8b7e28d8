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

std::vector<RECT> FXLinearStringsList::Cells(int clientWidth, UINT dpi) const {
  const auto px = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
  const int lineHeight = MeasureTextAt(u"Ag", Font, dpi).cy;
  const int cellW = px(ItemWidth), cellH = lineHeight + 2 * px(ItemMargin);
  std::vector<RECT> cells;
  int x = 0, y = 0;
  for (size_t i = 0, n = Items().size(); i < n; ++i) {
    if (Wrap && x > 0 && x + cellW > clientWidth) {
      x = 0;
      y += cellH + px(SpacingRow);
    }
    cells.push_back(RECT{x, y, x + cellW, y + cellH});
    x += cellW + px(SpacingColumn);
  }
  return cells;
}

RECT FXLinearStringsList::TextRect(const RECT& cell, UINT dpi) const {
  const auto px = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
  return RECT{cell.left + px(ItemMargin) + px(4), cell.top, cell.right - px(ItemMargin), cell.bottom};
}

int FXLinearStringsList::AccessibleItemCount() const { return static_cast<int>(Items().size()); }

void FXLinearStringsList::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_LIST;
  d.State |= STATE_SYSTEM_READONLY;
}

void FXLinearStringsList::DescribeAccessibleItem(int index, FXAccessibleDescription& d) {
  const std::vector<std::u16string> items = Items();
  d.Role = ROLE_SYSTEM_LISTITEM;
  d.State = STATE_SYSTEM_READONLY;
  if (index >= 0 && index < static_cast<int>(items.size())) d.Name = items[static_cast<size_t>(index)];
}

RECT FXLinearStringsList::AccessibleItemRect(int index) const {
  RECT client{};
  ::GetClientRect(Handle(), &client);
  const std::vector<RECT> cells = Cells(client.right, Dpi());
  if (index < 0 || index >= static_cast<int>(cells.size())) return {};
  RECT r = cells[static_cast<size_t>(index)];
  ::MapWindowPoints(Handle(), nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

bool FXLinearStringsList::TextFits() {
  RECT client{};
  if (Handle()) ::GetClientRect(Handle(), &client);
  const std::vector<std::u16string> items = Items();
  const std::vector<RECT> cells = Cells(client.right, Dpi());
  for (size_t i = 0; i < items.size(); ++i) {
    const RECT t = TextRect(cells[i], Dpi());
    const SIZE s = MeasureTextAt(items[i], Font, Dpi());
    if (s.cx > t.right - t.left || cells[i].bottom > client.bottom) return false;
  }
  return true;
}

void FXLinearStringsList::Paint(FXCanvas& c) {
  const FXColorSet& colors = CurrentColors();
  const FXColor back = BackgroundColor();
  c.Clear(back);
  const std::vector<std::u16string> items = Items();
  const std::vector<RECT> cells = Cells(c.Width(), c.Dpi());
  for (size_t i = 0; i < items.size(); ++i) {
    Gdiplus::RectF cell = RectFOf(cells[i]);
    cell = Gdiplus::RectF(cell.X + 0.5f, cell.Y + 0.5f, cell.Width - 1.0f, cell.Height - 1.0f);
    c.FillRound(cell, c.Sf(4), colors.backgroundInterior);
    c.StrokeRound(cell, c.Sf(4), colors.highContrast ? colors.foreground : BlendColor(back, colors.foreground, 0.15), 1.0f);
    c.Text(items[i], TextRect(cells[i], c.Dpi()), Font, colors.foreground, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  }
}

}  // namespace vexa
