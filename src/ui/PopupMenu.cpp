#include "ui/PopupMenu.h"

#include <oleacc.h>

#include <map>
#include <string>
#include <vector>

#include "system/WinText_win.h"
#include "ui/Controls.h"
#include "ui/GdiOwners.h"
#include "ui/Graphics.h"
#include "ui/ThemeManager.h"

namespace vexa {

FXPopupItem* FXPopupItems::AddNew() {
  items_.push_back(std::make_unique<FXPopupItem>());
  return items_.back().get();
}

namespace {
// Owner-drawn items need their menu while the system measures and draws them.
FXPopupMenu* g_openMenu = nullptr;
int g_openDpi = 96;
// What each item of the open menu last drew, in the menu's client pixels: the host answers
// "FXQueryPainted" with it, so the checks read the menu as they read any control.
std::map<int, std::vector<FXPainted>> g_itemsPainted;

LRESULT CALLBACK MenuHostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_MEASUREITEM && g_openMenu) {
    auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (mi->CtlType != ODT_MENU) return FALSE;
    const int index = static_cast<int>(mi->itemID) - 1;
    const FXFont font{ThemeManager().FormFont, 14};
    const SIZE s = MeasureTextAt(index >= 0 && index < g_openMenu->Items.Count() ? g_openMenu->Items[index]->Text : u"",
                                 font, static_cast<UINT>(g_openDpi));
    const int minWidth = MulDiv(g_openMenu->MinimumWidth, g_openDpi, 96);
    mi->itemWidth = static_cast<UINT>(std::max<int>(s.cx + MulDiv(64, g_openDpi, 96), minWidth));
    mi->itemHeight = static_cast<UINT>(MulDiv(34, g_openDpi, 96));
    return TRUE;
  }
  if (msg == WM_DRAWITEM && g_openMenu) {
    auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
    if (di->CtlType != ODT_MENU) return FALSE;
    const int index = static_cast<int>(di->itemID) - 1;
    if (index < 0 || index >= g_openMenu->Items.Count()) return TRUE;
    const FXPopupItem* item = g_openMenu->Items[index];
    const FXColorSet& colors = CurrentColors();
    std::vector<FXPainted>& painted = g_itemsPainted[index];
    painted.clear();
    FXCanvas c(di->hDC, di->rcItem, static_cast<UINT>(g_openDpi));
    c.Record = &painted;
    const FXColor back = colors.backgroundInterior;
    c.Clear(back);
    const bool hot = (di->itemState & ODS_SELECTED) != 0;
    Gdiplus::RectF r = RectFOf(di->rcItem);
    if (hot) {
      // A soft fill for the pointer, and a ring the keyboard's choice can be told by.
      const Gdiplus::RectF item = Inflate(r, -c.Sf(4), -c.Sf(2));
      const FXColor fill = colors.highContrast ? colors.accent : BlendColor(back, colors.foreground, 0.08);
      c.FillRound(item, c.Sf(4), fill);
      // In high contrast the ring is the highlight's text colour on the highlight.
      const FXColor ring = colors.highContrast ? colors.accentText : FocusMarkColor(colors, fill);
      c.FocusRing(Inflate(item, -c.Sf(1), -c.Sf(1)), c.Sf(4), ring, c.Sf(2));
    }
    if (item->Checked) {
      // An accent pill at the left, like the system's selection marker.
      Gdiplus::RectF pill(r.X + c.Sf(6), r.Y + r.Height / 2 - c.Sf(8), c.Sf(3), c.Sf(16));
      c.FillRound(pill, c.Sf(1.5f), colors.accent);
    }
    RECT tr = di->rcItem;
    tr.left += c.S(20);
    tr.right -= c.S(12);
    if (!item->Glyph.empty()) {
      RECT gr{tr.left, tr.top + c.S(9), tr.left + c.S(16), tr.bottom - c.S(9)};
      DrawGlyphs(c, item->Glyph, gr, colors.foreground);
      tr.left += c.S(26);
    }
    FXColor ink = item->Enabled ? colors.foreground : BlendColor(colors.foreground, back, 0.5);
    if (colors.highContrast) ink = !item->Enabled ? colors.grayText : hot ? colors.accentText : colors.foreground;
    c.Text(item->Text, tr, FXFont{ThemeManager().FormFont, 14, item->Checked ? FW_SEMIBOLD : FW_NORMAL}, ink,
           DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    for (FXPainted& p : painted) ::OffsetRect(&p.rect, di->rcItem.left, di->rcItem.top);
    return TRUE;
  }
  if (IsPaintedQuery(msg, wp)) {
    std::vector<FXPainted> all;
    for (const auto& [index, painted] : g_itemsPainted) all.insert(all.end(), painted.begin(), painted.end());
    SendPainted(hwnd, wp, all);
    return 1;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

HWND MenuHost() {
  static HWND host = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &MenuHostProc;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.lpszClassName = L"FXPopupMenuHost";
    ::RegisterClassExW(&wc);
    return ::CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                             wc.hInstance, nullptr);
  }();
  return host;
}
}  // namespace

void FXPopupMenu::PopupAtPoint(POINT screen, HWND owner) {
  bool canPopup = true;
  if (OnBeforePopup) OnBeforePopup(this, canPopup, screen);
  if (!canPopup) return;
  // The menu borrows its background brush: the brush is made first, so it goes last.
  const UniqueBrush background(::CreateSolidBrush(CurrentColors().backgroundInterior & 0xFFFFFF));
  const UniqueMenu owned(::CreatePopupMenu());
  HMENU menu = owned.get();
  // Drawing is ours; the text is the item's string and, for screen readers that read drawn
  // items through the documented block at the start of the item data, that block too.
  std::vector<std::wstring> texts;
  std::vector<MSAAMENUINFO> readerInfo(static_cast<size_t>(Items.Count()));
  for (int i = 0; i < Items.Count(); ++i) texts.push_back(tvr::W(Items[i]->Text));
  for (int i = 0; i < Items.Count(); ++i) {
    const FXPopupItem* item = Items[i];
    const size_t n = static_cast<size_t>(i);
    readerInfo[n] = MSAAMENUINFO{static_cast<DWORD>(MSAA_MENU_SIG), static_cast<DWORD>(texts[n].size()), texts[n].data()};
    MENUITEMINFOW mi{sizeof(mi)};
    mi.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_ID | MIIM_STATE | MIIM_DATA;
    mi.fType = MFT_OWNERDRAW;
    mi.fState = (item->Checked ? MFS_CHECKED : 0) | (item->Enabled ? 0 : MFS_GRAYED);
    mi.wID = static_cast<UINT>(i + 1);
    mi.dwItemData = reinterpret_cast<ULONG_PTR>(&readerInfo[n]);
    mi.dwTypeData = texts[n].data();
    mi.cch = static_cast<UINT>(texts[n].size());
    ::InsertMenuItemW(menu, static_cast<UINT>(i), TRUE, &mi);
  }
  MENUINFO info{sizeof(info)};
  info.fMask = MIM_BACKGROUND;
  info.hbrBack = background.get();
  ::SetMenuInfo(menu, &info);
  HWND host = MenuHost();
  g_itemsPainted.clear();
  g_openMenu = this;
  g_openDpi = static_cast<int>(owner ? ::GetDpiForWindow(owner) : 96);
  if (g_openDpi <= 0) g_openDpi = 96;
  ::SetForegroundWindow(owner ? ::GetAncestor(owner, GA_ROOT) : host);
  const int chosen = static_cast<int>(
      ::TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, screen.x, screen.y, host,
                         nullptr));
  g_openMenu = nullptr;
  if (chosen > 0) ClickItem(chosen - 1);
}

void FXPopupMenu::ClickItem(int index) {
  if (index < 0 || index >= Items.Count()) return;
  FXPopupItem* item = Items[index];
  if (item->Enabled && item->OnClick) item->OnClick(item);
}

}  // namespace vexa
