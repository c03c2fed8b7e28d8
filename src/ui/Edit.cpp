#include "ui/Edit.h"

#include <algorithm>
#include <stdexcept>

#include "system/Text.h"
#include "system/WinText_win.h"
#include "ui/GdiOwners.h"
#include "ui/SystemTheme.h"
#include "ui/ThemeManager.h"
#include "ui/logic/MiddleEllipsis.h"
#include "ui/logic/TextLines.h"

namespace vexa {

FXEditBase::FXEditBase(FXControl* parent, const wchar_t* className, DWORD editStyle)
    : FXControl(parent, className, 0, WS_EX_CONTROLPARENT) {
  Font = FXFont{ThemeManager().FormFont, 15};
  CreateEdit(editStyle);
}

FXEditBase::~FXEditBase() = default;

void FXEditBase::CreateEdit(DWORD editStyle) {
  std::u16string text;
  if (edit_) {
    text = Text();
    ::DestroyWindow(edit_);
  }
  edit_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | editStyle, 0, 0, 10, 10, Handle(),
                            nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // Subclassed by hand: comctl32 is not among the DLLs the programs import.
  ::SetPropW(edit_, L"FXEditOwner", this);
  SetAccessibleOwner(edit_, this);
  originalEditProc_ = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(edit_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FXEditBase::EditProc)));
  ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(Font, Dpi())), FALSE);
  ::SetWindowTextW(edit_, tvr::W(text));
  SetControlTheme(edit_, IsDarkTheme());
  Resized();
}

LRESULT CALLBACK FXEditBase::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<FXEditBase*>(::GetPropW(hwnd, L"FXEditOwner"));
  if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
  const WNDPROC original = self->originalEditProc_;
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) {
    self->editFocused_ = msg == WM_SETFOCUS;
    self->Invalidate();
    ::InvalidateRect(hwnd, nullptr, TRUE);
  } else if (msg == WM_GETDLGCODE) {
    // Asked without the message, so the edit never enters its dialog mode (in which a
    // multi-line edit answers Escape by closing its parent window).
    LRESULT code = ::CallWindowProcW(original, hwnd, msg, wp, 0) & ~(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    // A text area keeps its selection and its place when Tab brings the focus back: the dialog
    // manager would select all of it (and scroll to its end).
    if (self->Multiline()) code &= ~DLGC_HASSETSEL;
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (self->Multiline() && !self->IsReadOnly() && m && m->message == WM_KEYDOWN && m->wParam == VK_RETURN) {
      code |= DLGC_WANTMESSAGE;
    }
    return code;
  } else if (msg == WM_GETOBJECT && static_cast<LONG>(static_cast<DWORD>(lp)) == OBJID_CLIENT) {
    if (const LRESULT r = AccessibleObjectResult(hwnd, wp)) return r;
  } else if (msg == WM_PAINT) {
    const LRESULT r = ::CallWindowProcW(original, hwnd, msg, wp, lp);
    self->EditPainted();
    return r;
  } else if (msg == WM_NCDESTROY) {
    ::RemovePropW(hwnd, L"FXEditOwner");
    ClearAccessibleOwner(hwnd);
    ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
  }
  return ::CallWindowProcW(original, hwnd, msg, wp, lp);
}

void FXEditBase::SetFont(const FXFont& font) {
  Font = font;
  if (edit_) ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(Font, Dpi())), TRUE);
  Resized();
}

int FXEditBase::SelStart() const {
  DWORD start = 0, end = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(start);
}

int FXEditBase::SelLength() const {
  DWORD start = 0, end = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return static_cast<int>(end - start);
}

void FXEditBase::SetSelStart(int start) {
  ::SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(start));
  ::SendMessageW(edit_, EM_SCROLLCARET, 0, 0);
}

void FXEditBase::SetSelLength(int length) {
  const int start = SelStart();
  ::SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(start), static_cast<LPARAM>(start + length));
}

FXColor FXEditBase::BackgroundColor() const {
  if (CurrentColors().highContrast) return CurrentColors().background;
  return editFocused_ ? (IsDarkTheme() ? 0x1F1F1F : 0xFFFFFF) : CurrentColors().backgroundInterior;
}

void FXEditBase::ThemeChanged() {
  SetControlTheme(edit_, IsDarkTheme());
  FXControl::ThemeChanged();
  if (edit_) ::InvalidateRect(edit_, nullptr, TRUE);
}

RECT FXEditBase::EditRect() const {
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  return RECT{S(MarginX), S(MarginY), rc.right - S(MarginX) / 2, rc.bottom - S(MarginY)};
}

void FXEditBase::Resized() {
  FXControl::Resized();
  if (!edit_) return;
  ::SendMessageW(edit_, WM_SETFONT, reinterpret_cast<WPARAM>(GetFont(Font, Dpi())), FALSE);
  const RECT r = EditRect();
  ::SetWindowPos(edit_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT FXEditBase::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // The caption is the edit's text.
    case WM_SETTEXT: {
      const LRESULT r = edit_ ? ::SendMessageW(edit_, msg, wp, lp) : 0;
      TextSet();
      return r;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
      return edit_ ? ::SendMessageW(edit_, msg, wp, lp) : 0;
    case WM_CLOSE:
      // Only the window closes; a request from the inner edit never destroys the control.
      return 0;
    case WM_SETFOCUS:
      if (edit_) ::SetFocus(edit_);
      return 0;
    case WM_LBUTTONDOWN:
      if (edit_) ::SetFocus(edit_);
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lp) == edit_ && HIWORD(wp) == EN_CHANGE && OnChange) OnChange(this);
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wp);
      const FXColor back = BackgroundColor();
      const FXColor ink = InkColor();
      ::SetTextColor(dc, ink & 0xFFFFFF);
      ::SetBkColor(dc, back & 0xFFFFFF);
      brush_.reset(::CreateSolidBrush(back & 0xFFFFFF));
      return reinterpret_cast<LRESULT>(brush_.get());
    }
  }
  return FXControl::HandleMessage(msg, wp, lp);
}

FXColor FXEditBase::InkColor() const {
  return FontColor && !CurrentColors().highContrast ? *FontColor : CurrentColors().foreground;
}

std::vector<FXPainted> FXEditBase::Painted() const {
  std::vector<FXPainted> all = FXControl::Painted();
  const std::vector<FXPainted> lines = EditLinesShown();
  all.insert(all.end(), lines.begin(), lines.end());
  return all;
}

FXPainted FXEditBase::NoteEditLine(HDC dc, const std::u16string& text, RECT r, FXColor ink, bool wrapped) const {
  FXPainted line{FXPainted::Kind::Text, text, r, ink & 0xFFFFFF, DominantColorIn(dc, r) & 0xFFFFFF, wrapped};
  ::MapWindowPoints(edit_, Handle(), reinterpret_cast<POINT*>(&line.rect), 2);
  return line;
}

std::vector<FXPainted> FXEditBase::EditLinesShown() const {
  std::vector<FXPainted> lines;
  const std::u16string text = Text();
  if (!edit_ || text.empty()) return lines;
  RECT format{};
  ::SendMessageW(edit_, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  DWORD selStart = 0, selEnd = 0;
  ::SendMessageW(edit_, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  const FXWindowDC windowDC(edit_);
  const HDC dc = windowDC.get();
  const FXSelectObject font(dc, GetFont(Font, Dpi()));
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  const int count = static_cast<int>(::SendMessageW(edit_, EM_GETLINECOUNT, 0, 0));
  for (int l = static_cast<int>(::SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0)); l < count; ++l) {
    const LRESULT index = ::SendMessageW(edit_, EM_LINEINDEX, static_cast<WPARAM>(l), 0);
    if (index < 0 || static_cast<size_t>(index) >= text.size()) break;
    const size_t at = static_cast<size_t>(index);
    const size_t length = static_cast<size_t>(::SendMessageW(edit_, EM_LINELENGTH, at, 0));
    const LRESULT where = ::SendMessageW(edit_, EM_POSFROMCHAR, at, 0);
    if (where == -1) break;
    const int x = static_cast<short>(LOWORD(where)), y = static_cast<short>(HIWORD(where));
    if (y >= format.bottom) break;
    std::u16string line = text.substr(at, length);
    while (!line.empty() && line.back() == u' ') line.pop_back();
    if (line.empty()) continue;
    SIZE size{};
    ::GetTextExtentPoint32W(dc, tvr::W(line), static_cast<int>(line.size()), &size);
    RECT shown{x, y, x + size.cx, y + tm.tmHeight};
    if (!::IntersectRect(&shown, &shown, &format)) continue;
    // Selected text is drawn in the system's highlight colours while the edit has the focus.
    const bool selected = editFocused_ && selStart < selEnd && at < selEnd && at + length > selStart;
    const FXColor ink = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT) : InkColor();
    // A line that does not follow a line break is one the edit wrapped.
    const bool wrapped = at > 0 && text[at - 1] != u'\n';
    lines.push_back(NoteEditLine(dc, line, shown, ink, wrapped));
  }
  return lines;
}

void FXEditBase::Paint(FXCanvas& c) {
  const FXColorSet& colors = CurrentColors();
  const FXColor outer = Parent() ? Parent()->BackgroundColor() : colors.background;
  c.Clear(outer);
  const FXColor fill = BackgroundColor();
  Gdiplus::RectF box(0.5f, 0.5f, c.Width() - 1.0f, c.Height() - 1.0f);
  const float radius = c.Sf(4);
  c.FillRound(box, radius, Hovered() && !editFocused_ ? BlendColor(fill, colors.foreground, 0.03) : fill);
  // A border that shows without the focus too: the box is found before it is clicked.
  c.StrokeRound(box, radius, colors.highContrast ? colors.foreground : BlendColor(fill, colors.foreground, 0.35), 1.0f);
  // The bottom line: accent and thicker while typing.
  const float y = c.Height() - (editFocused_ ? c.Sf(1) : 0.5f);
  if (editFocused_) {
    c.FocusLine(radius, y, c.Width() - radius, y, FocusMarkColor(colors, fill), c.Sf(2));
  } else {
    c.Line(radius, y, c.Width() - radius, y, BlendColor(fill, colors.foreground, 0.45), 1.0f);
  }
}

void FXEditBase::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_TEXT;
  d.State |= STATE_SYSTEM_FOCUSABLE;
  if (IsReadOnly()) d.State |= STATE_SYSTEM_READONLY;
  if (editFocused_) d.State |= STATE_SYSTEM_FOCUSED;
  d.Value = Text();
}

FXEdit::FXEdit(FXControl* parent, const std::u16string& text) : FXEditBase(parent, L"FXEdit", ES_AUTOHSCROLL) {
  SetBounds(0, 0, 250, 34);
  SetText(text);
}

void FXEdit::TextSet() {
  HWND edit = EditHandle();
  if (!edit) return;
  const int length = ::GetWindowTextLengthW(edit);
  ::SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
  ::SendMessageW(edit, EM_SCROLLCARET, 0, 0);
  // The edit draws a new text at once, outside WM_PAINT: the shortened path is drawn on paint.
  if (PathEllipsis) ::InvalidateRect(edit, nullptr, TRUE);
}

std::u16string FXEdit::ShortenedPath() const {
  HWND edit = EditHandle();
  if (!PathEllipsis || !edit || EditFocused()) return {};
  const std::u16string text = Text();
  RECT client{};
  ::GetClientRect(edit, &client);
  const LRESULT margins = ::SendMessageW(edit, EM_GETMARGINS, 0, 0);
  const int room = client.right - LOWORD(margins) - HIWORD(margins);
  const UINT dpi = Dpi();
  const std::u16string shown = MiddleEllipsis(
      text, [&](std::u16string_view t) { return MeasureTextAt(std::u16string(t), Font, dpi).cx <= room; });
  return shown == text ? std::u16string() : shown;
}

namespace {
// Where the shortened path is drawn: after the edit's left margin, at the top.
RECT PathLineRect(HWND edit) {
  RECT client{};
  ::GetClientRect(edit, &client);
  const LRESULT margins = ::SendMessageW(edit, EM_GETMARGINS, 0, 0);
  return RECT{client.left + LOWORD(margins), client.top, client.right - HIWORD(margins), client.bottom};
}
}  // namespace

void FXEdit::EditPainted() {
  const std::u16string shown = ShortenedPath();
  if (shown.empty()) return;
  HWND edit = EditHandle();
  RECT client{};
  ::GetClientRect(edit, &client);
  const FXWindowDC windowDC(edit);
  const HDC dc = windowDC.get();
  const FXSelectObject font(dc, GetFont(Font, Dpi()));
  const UniqueBrush brush(::CreateSolidBrush(BackgroundColor() & 0xFFFFFF));
  ::FillRect(dc, &client, brush.get());
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, InkColor() & 0xFFFFFF);
  RECT line = PathLineRect(edit);
  ::DrawTextW(dc, tvr::W(shown), static_cast<int>(shown.size()), &line, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_TOP);
}

std::vector<FXPainted> FXEdit::EditLinesShown() const {
  const std::u16string shown = ShortenedPath();
  if (shown.empty()) return FXEditBase::EditLinesShown();
  HWND edit = EditHandle();
  const FXWindowDC windowDC(edit);
  const HDC dc = windowDC.get();
  const FXSelectObject font(dc, GetFont(Font, Dpi()));
  SIZE size{};
  ::GetTextExtentPoint32W(dc, tvr::W(shown), static_cast<int>(shown.size()), &size);
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  const RECT line = PathLineRect(edit);
  return {NoteEditLine(dc, shown, RECT{line.left, line.top, line.left + size.cx, line.top + tm.tmHeight}, InkColor(),
                       false)};
}

bool FXEdit::TextFits() {
  HWND edit = EditHandle();
  const std::u16string text = Text();
  if (!edit || text.empty()) return true;
  RECT client{};
  ::GetClientRect(edit, &client);
  // Where the last character starts, and its width in the edit's font.
  const LRESULT last = ::SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(text.size() - 1), 0);
  if (last == -1) return false;
  const int x = static_cast<short>(LOWORD(last));
  const int width = MeasureTextAt(text.substr(text.size() - 1), Font, Dpi()).cx;
  return x >= 0 && x + width <= client.right;
}

RECT FXEdit::EditRect() const {
  RECT rc;
  ::GetClientRect(Handle(), &rc);
  // One line, centred vertically.
  const int line = MeasureTextAt(u"Ag", Font, Dpi()).cy;
  const int top = (rc.bottom - line) / 2;
  return RECT{S(MarginX), top, rc.right - S(MarginX), top + line};
}

FXTextArea::FXTextArea(FXControl* parent) : FXEditBase(parent, L"FXTextArea", 0) {
  MarginX = 8;
  MarginY = 6;
  Recreate();
  SetBounds(0, 0, 300, 150);
}

namespace {

uint32_t Big32(const std::vector<uint8_t>& b, size_t at) {
  if (at + 4 > b.size()) return 0;
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
uint16_t Big16(const std::vector<uint8_t>& b, size_t at) {
  if (at + 2 > b.size()) return 0;
  return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

// The glyph of a code point beyond the BMP in the font selected into dc, from the font's
// full-repertoire cmap (format 12); 0 when it has none. Text drawing cannot be relied on for
// such code points (Wine's GDI draws each half of a surrogate pair on its own).
uint16_t GlyphOfCodePoint(HDC dc, char32_t code) {
  constexpr DWORD kCmap = 'c' | 'm' << 8 | 'a' << 16 | static_cast<DWORD>('p') << 24;
  const DWORD size = ::GetFontData(dc, kCmap, 0, nullptr, 0);
  if (size == GDI_ERROR || size == 0) return 0;
  std::vector<uint8_t> cmap(size);
  if (::GetFontData(dc, kCmap, 0, cmap.data(), size) != size) return 0;
  for (uint16_t i = 0, n = Big16(cmap, 2); i < n; ++i) {
    const size_t record = 4 + 8 * size_t{i};
    const size_t sub = Big32(cmap, record + 4);
    if (Big16(cmap, record) != 3 || Big16(cmap, record + 2) != 10 || Big16(cmap, sub) != 12) continue;
    for (uint32_t g = 0, groups = Big32(cmap, sub + 12); g < groups; ++g) {
      const size_t at = sub + 16 + 12 * size_t{g};
      if (code >= Big32(cmap, at) && code <= Big32(cmap, at + 4)) {
        return static_cast<uint16_t>(Big32(cmap, at + 8) + (code - Big32(cmap, at)));
      }
    }
  }
  return 0;
}

char32_t CodePointOf(const std::u16string& s) {
  if (s.size() >= 2 && s[0] >= 0xD800 && s[0] < 0xDC00) {
    return 0x10000 + ((char32_t{s[0]} - 0xD800) << 10) + (char32_t{s[1]} - 0xDC00);
  }
  return s.empty() ? 0 : s[0];
}

}  // namespace

void FXTextArea::EditPainted() {
  HWND edit = EditHandle();
  if (IconGlyphs.empty() || !edit) return;
  const std::u16string text = Text();
  RECT format{};
  ::SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  DWORD selStart = 0, selEnd = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  const FXWindowDC windowDC(edit);
  HDC dc = windowDC.get();
  TEXTMETRICW tm{};
  {
    const FXSelectObject editFont(dc, GetFont(Font, Dpi()));
    ::GetTextMetricsW(dc, &tm);
  }
  ::IntersectClipRect(dc, format.left, format.top, format.right, format.bottom);
  const FXColorSet& colors = CurrentColors();
  const int glyph = std::max<int>(1, tm.tmAscent * 4 / 5);
  for (const std::u16string& symbol : IconGlyphs) {
    for (size_t at = text.find(symbol); !symbol.empty() && at != std::u16string::npos;
         at = text.find(symbol, at + symbol.size())) {
      const LRESULT here = ::SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(at), 0);
      if (here == -1) continue;
      const int x = static_cast<short>(LOWORD(here)), y = static_cast<short>(HIWORD(here));
      if (y + tm.tmHeight <= format.top || y >= format.bottom) continue;
      // The cell the edit gave the character: up to the next one on the same line.
      const LRESULT next = ::SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(at + symbol.size()), 0);
      const bool sameLine = next != -1 && static_cast<short>(HIWORD(next)) == y;
      const int right = std::max(sameLine ? static_cast<short>(LOWORD(next)) : x + glyph, x + glyph);
      const RECT cell{x, y, right, y + tm.tmHeight};
      const bool selected = at >= selStart && at < selEnd;
      const FXColor back = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : BackgroundColor();
      const FXColor ink = selected ? ::GetSysColor(COLOR_HIGHLIGHTTEXT)
                                   : FontColor && !colors.highContrast ? *FontColor : colors.foreground;
      // The icon font, else the system's symbol font; where neither has it, the edit's own
      // drawing stays.
      const FXFont icon{ThemeManager().IconFont, MulDiv(glyph, 96, static_cast<int>(Dpi()))};
      const FXFont symbols{u"Segoe UI Symbol", icon.Height};
      HFONT chosen = nullptr;
      uint16_t index = 0;
      for (const FXFont* f : {&icon, &symbols}) {
        chosen = GetFont(*f, Dpi());
        const FXSelectObject tried(dc, chosen);
        index = GlyphOfCodePoint(dc, CodePointOf(symbol));
        if (index != 0) break;
      }
      if (index == 0) continue;
      FXCanvas c(dc, cell, Dpi());
      c.Clear(back);
      c.G().Flush(Gdiplus::FlushIntentionSync);
      const FXSelectObject glyphFont(c.DC(), chosen);
      SIZE extent{};
      ::GetTextExtentPointI(c.DC(), &index, 1, &extent);
      ::SetTextColor(c.DC(), ink & 0xFFFFFF);
      ::ExtTextOutW(c.DC(), x + (right - x - extent.cx) / 2, y + tm.tmAscent - glyph, ETO_GLYPH_INDEX, nullptr,
                    reinterpret_cast<LPCWSTR>(&index), 1, nullptr);
    }
  }
}

void FXTextArea::Recreate() {
  DWORD style = ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | ES_NOHIDESEL | WS_VSCROLL;
  if (!wordWrap_) style |= ES_AUTOHSCROLL | WS_HSCROLL;
  if (readOnly_) style |= ES_READONLY;
  CreateEdit(style);
}

void FXTextArea::SetReadOnly(bool value) {
  readOnly_ = value;
  ::SendMessageW(EditHandle(), EM_SETREADONLY, value, 0);
  Invalidate();
}

void FXTextArea::SetWordWrap(bool value) {
  if (value == wordWrap_) return;
  wordWrap_ = value;
  Recreate();
}

void FXTextArea::SetTextMargins(int x, int y) {
  MarginX = x;
  MarginY = y;
  Resized();
}

std::vector<std::u16string> FXTextArea::Lines() const { return SplitTextLines(Text()); }

void FXTextArea::SetLines(const std::vector<std::u16string>& lines) {
  std::u16string text;
  for (const auto& l : lines) text += l + u"\r\n";
  SetText(DropOneTrailingLineBreak(text));
}

void FXTextArea::AddLine(const std::u16string& line) {
  std::u16string text = Text();
  text = text.empty() ? line : text + u"\r\n" + line;
  SetText(text);
}

void FXTextArea::ClearLines() { SetText(u""); }

void FXTextArea::LoadFromStream(const std::vector<uint8_t>& bytes, FXTextEncoding encoding) {
  std::u16string text;
  if (encoding == FXTextEncoding::UTF16LE) {
    size_t start = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE ? 2 : 0;
    if ((bytes.size() - start) % 2 != 0) throw std::runtime_error("Invalid UTF-16 text length.");
    for (size_t i = start; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  } else {
    size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    text = tvr::Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes.data()) + start, bytes.size() - start));
  }
  SetText(DropOneTrailingLineBreak(text));
}

}  // namespace vexa
