#include "ui/Layouts.h"

#include <algorithm>

namespace vexa {

FXLayout::FXLayout(FXControl* parent) : FXLayout(parent, L"FXLayout", 0) {}

FXLayout::FXLayout(FXControl* parent, const wchar_t* className, DWORD style)
    : FXControl(parent, className, style, WS_EX_CONTROLPARENT) {}

FXColor FXLayout::BackgroundColor() const {
  if (InvertedBackground) return SeparatorColor(CurrentColors(), IsDarkTheme());
  if (CustomBackground && !CurrentColors().highContrast) return *CustomBackground;
  return FXControl::BackgroundColor();
}

void FXLayout::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = AccessibleName.empty() && !LabelledBy ? ROLE_SYSTEM_PANE : ROLE_SYSTEM_GROUPING;
}

LRESULT FXLayout::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  // The empty parts of a layout belong to the window below (a dialog's body can be dragged).
  if (msg == WM_NCHITTEST) {
    const LRESULT hit = FXControl::HandleMessage(msg, wp, lp);
    return hit == HTCLIENT ? HTTRANSPARENT : hit;
  }
  return FXControl::HandleMessage(msg, wp, lp);
}

FXScrollLayout::FXScrollLayout(FXControl* parent) : FXLayout(parent, L"FXScrollLayout", WS_VSCROLL) {}

int FXScrollLayout::ContentHeight() const {
  int bottom = 0;
  for (FXControl* c : Children())
    if (c->Visible()) bottom = std::max(bottom, c->Top() + c->Height() + c->Margins.Bottom);
  return bottom + Padding.Bottom;
}

void FXScrollLayout::UpdateScrollBar() {
  SCROLLINFO si{sizeof(si)};
  si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  si.nMin = 0;
  si.nMax = std::max(0, S(ContentHeight()) - 1);
  si.nPage = static_cast<UINT>(std::max(0, S(Height())));
  si.nPos = S(scroll_);
  ::SetScrollInfo(Handle(), SB_VERT, &si, TRUE);
}

void FXScrollLayout::ScrollTo(int logicalY) {
  const int maxScroll = std::max(0, ContentHeight() - Height());
  const int y = std::clamp(logicalY, 0, maxScroll);
  if (y == scroll_) return;
  scroll_ = y;
  for (FXControl* c : Children()) c->ApplyBounds(false);
  UpdateScrollBar();
  Invalidate();
}

void FXScrollLayout::Resized() {
  FXLayout::Resized();
  UpdateScrollBar();
  ScrollTo(scroll_);
}

LRESULT FXScrollLayout::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_NCHITTEST:
      return FXControl::HandleMessage(msg, wp, lp);  // it takes the wheel and the scroll bar
    case WM_VSCROLL: {
      int y = scroll_;
      switch (LOWORD(wp)) {
        case SB_LINEUP: y -= 20; break;
        case SB_LINEDOWN: y += 20; break;
        case SB_PAGEUP: y -= Height(); break;
        case SB_PAGEDOWN: y += Height(); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
          SCROLLINFO si{sizeof(si)};
          si.fMask = SIF_TRACKPOS;
          ::GetScrollInfo(Handle(), SB_VERT, &si);
          y = MulDiv(si.nTrackPos, 96, static_cast<int>(Dpi()));
          break;
        }
        case SB_TOP: y = 0; break;
        case SB_BOTTOM: y = ContentHeight(); break;
      }
      ScrollTo(y);
      return 0;
    }
    case WM_MOUSEWHEEL:
      ScrollTo(scroll_ - GET_WHEEL_DELTA_WPARAM(wp) * 48 / WHEEL_DELTA);
      return 0;
  }
  return FXLayout::HandleMessage(msg, wp, lp);
}

}  // namespace vexa
