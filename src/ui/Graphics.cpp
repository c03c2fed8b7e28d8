#include "ui/Graphics.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "system/WinText_win.h"
#include "ui/logic/AccessKeys.h"
#include "ui/logic/LineBreak.h"

namespace vexa {

void EnsureGdiPlus() {
  static ULONG_PTR token = 0;
  static std::once_flag once;
  std::call_once(once, [] {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
  });
}

namespace {
struct FontKey {
  std::u16string name;
  int height, weight;
  bool italic;
  UINT dpi;
  bool operator<(const FontKey& o) const {
    return std::tie(name, height, weight, italic, dpi) < std::tie(o.name, o.height, o.weight, o.italic, o.dpi);
  }
};
std::map<FontKey, UniqueFont>& Fonts() {
  static std::map<FontKey, UniqueFont> cache;
  return cache;
}
}  // namespace

HFONT GetFont(const FXFont& font, UINT dpi) {
  FontKey key{font.Name, font.Height, font.Weight, font.Italic, dpi};
  auto& cache = Fonts();
  if (auto it = cache.find(key); it != cache.end()) return it->second.get();
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(font.Height, static_cast<int>(dpi), 96);
  lf.lfWeight = font.Weight;
  lf.lfItalic = font.Italic;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lf.lfOutPrecision = OUT_TT_PRECIS;
  lstrcpynW(lf.lfFaceName, tvr::W(font.Name), LF_FACESIZE);
  HFONT f = ::CreateFontIndirectW(&lf);
  cache[key] = UniqueFont(f);
  return f;
}

FXCanvas::FXCanvas(HDC target, const RECT& area, UINT dpi)
    : target_(target),
      area_(area),
      dpi_(dpi ? dpi : 96),
      width_(std::max<int>(1, area.right - area.left)),
      height_(std::max<int>(1, area.bottom - area.top)),
      memDC_(::CreateCompatibleDC(target)),
      bitmap_(::CreateCompatibleBitmap(target, width_, height_)),
      bitmapSelected_(memDC_.get(), bitmap_.get()) {
  EnsureGdiPlus();
  ::SetBkMode(memDC_.get(), TRANSPARENT);
  ::SetViewportOrgEx(memDC_.get(), -area.left, -area.top, nullptr);
  graphics_ = std::make_unique<Gdiplus::Graphics>(memDC_.get());
  graphics_->SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  graphics_->SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
}

void FXCanvas::ReleaseGraphics() { graphics_.reset(); }

FXCanvas::~FXCanvas() {
  ReleaseGraphics();
  ::SetViewportOrgEx(memDC_.get(), 0, 0, nullptr);
  ::BitBlt(target_, area_.left, area_.top, width_, height_, memDC_.get(), 0, 0, SRCCOPY);
}

void FXCanvas::Clear(FXColor color) { FillRect(area_, color); }

void FXCanvas::FillRect(const RECT& r, FXColor color) {
  const UniqueBrush brush(::CreateSolidBrush(color & 0xFFFFFF));
  ::FillRect(memDC_.get(), &r, brush.get());
}

namespace {
void RoundPath(Gdiplus::GraphicsPath& path, Gdiplus::RectF r, float radius) {
  float d = std::min(radius * 2, std::min(r.Width, r.Height));
  if (d <= 0.5f) {
    path.AddRectangle(r);
    return;
  }
  path.AddArc(r.X, r.Y, d, d, 180, 90);
  path.AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
  path.AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
  path.AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
  path.CloseFigure();
}
}  // namespace

void FXCanvas::FillRound(Gdiplus::RectF r, float radius, FXColor color, BYTE alpha) {
  Gdiplus::GraphicsPath path;
  RoundPath(path, r, radius);
  Gdiplus::SolidBrush brush(ToGdip(color, alpha));
  graphics_->FillPath(&brush, &path);
}

void FXCanvas::StrokeRound(Gdiplus::RectF r, float radius, FXColor color, float width, BYTE alpha) {
  Gdiplus::GraphicsPath path;
  RoundPath(path, r, radius);
  Gdiplus::Pen pen(ToGdip(color, alpha), width);
  graphics_->DrawPath(&pen, &path);
}

void FXCanvas::FillEllipse(Gdiplus::RectF r, FXColor color) {
  Gdiplus::SolidBrush brush(ToGdip(color));
  graphics_->FillEllipse(&brush, r);
}

void FXCanvas::StrokeEllipse(Gdiplus::RectF r, FXColor color, float width) {
  Gdiplus::Pen pen(ToGdip(color), width);
  graphics_->DrawEllipse(&pen, r);
}

void FXCanvas::Line(float x1, float y1, float x2, float y2, FXColor color, float width) {
  Gdiplus::Pen pen(ToGdip(color), width);
  pen.SetStartCap(Gdiplus::LineCapRound);
  pen.SetEndCap(Gdiplus::LineCapRound);
  graphics_->DrawLine(&pen, x1, y1, x2, y2);
}

namespace {
// The lines of a wrapped text (or caption) for the width, with the font selected into dc.
struct LaidOutText {
  std::vector<std::u16string> lines;  // captions keep their "&" marker
  std::vector<bool> wrapped;
  int lineHeight = 0;
  int width = 0;  // of the widest line as shown
};
int ShownWidth(HDC dc, std::u16string_view piece, bool caption) {
  const std::u16string shown = caption ? WithoutAccessKey(piece) : std::u16string(piece);
  SIZE s{};
  ::GetTextExtentPoint32W(dc, tvr::W(shown), static_cast<int>(shown.size()), &s);
  return s.cx;
}
LaidOutText LayOut(HDC dc, const std::u16string& text, int wrapWidth, bool caption) {
  LaidOutText out;
  TEXTMETRICW tm{};
  ::GetTextMetricsW(dc, &tm);
  out.lineHeight = tm.tmHeight;
  const auto measure = [dc, caption](std::u16string_view piece) { return ShownWidth(dc, piece, caption); };
  for (const TextLine& line : BreakLines(text, wrapWidth, measure, caption)) {
    out.lines.push_back(text.substr(line.start, line.length));
    out.wrapped.push_back(line.wrapped);
    out.width = std::max(out.width, measure(out.lines.back()));
  }
  return out;
}
}  // namespace

FXColor FXCanvas::DominantColor(const RECT& r) { return DominantColorIn(memDC_.get(), r); }

FXColor DominantColorIn(HDC dc, const RECT& r) {
  std::map<COLORREF, int> seen;
  const int w = std::max<int>(1, r.right - r.left), h = std::max<int>(1, r.bottom - r.top);
  for (int i = 0; i < 9; ++i) {
    for (int j = 0; j < 5; ++j) {
      const COLORREF c = ::GetPixel(dc, r.left + w * (2 * i + 1) / 18, r.top + h * (2 * j + 1) / 10);
      if (c != CLR_INVALID) ++seen[c];
    }
  }
  COLORREF best = 0;
  int most = 0;
  for (const auto& [c, n] : seen) {
    if (n > most) best = c, most = n;
  }
  return best;
}

namespace {
const UINT PaintedMessage = ::RegisterWindowMessageW(L"FXQueryPainted");
constexpr ULONG_PTR PaintedCopyTag = 0x46585054;  // "FXPT"

// kind, left, top, right, bottom, colour, background (0xBBGGRR, in decimal), wrapped, text; tab
// between fields, a line per record (texts hold neither).
std::u16string PaintedLines(const std::vector<FXPainted>& painted) {
  std::u16string out;
  const auto number = [](long v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
  };
  for (const FXPainted& p : painted) {
    out += static_cast<char16_t>(p.kind);
    for (long v : {p.rect.left, p.rect.top, p.rect.right, p.rect.bottom, static_cast<long>(p.color),
                   static_cast<long>(p.background), static_cast<long>(p.wrapped)}) {
      out += u'\t';
      out += number(v);
    }
    out += u'\t';
    for (char16_t c : p.text) out += (c == u'\n' || c == u'\t' || c == u'\r') ? u' ' : c;
    out += u'\n';
  }
  return out;
}
}  // namespace

bool IsPaintedQuery(UINT msg, WPARAM wp) { return PaintedMessage != 0 && msg == PaintedMessage && wp != 0; }

void SendPainted(HWND window, WPARAM asker, const std::vector<FXPainted>& painted) {
  const std::u16string lines = PaintedLines(painted);
  COPYDATASTRUCT copy{PaintedCopyTag, static_cast<DWORD>(lines.size() * sizeof(char16_t)),
                      const_cast<char16_t*>(lines.data())};
  ::SendMessageW(reinterpret_cast<HWND>(asker), WM_COPYDATA, reinterpret_cast<WPARAM>(window),
                 reinterpret_cast<LPARAM>(&copy));
}

void FXCanvas::Note(FXPainted::Kind kind, const std::u16string& text, const RECT& r, FXColor color, FXColor background,
                    bool wrapped) {
  if (!Record) return;
  RECT local{r.left - area_.left, r.top - area_.top, r.right - area_.left, r.bottom - area_.top};
  Record->push_back({kind, text, local, color & 0xFFFFFF, background & 0xFFFFFF, wrapped});
}

void FXCanvas::DrawTextLines(const std::u16string& text, RECT r, const FXFont& font, FXColor color, UINT flags,
                             bool caption, bool underline) {
  if (text.empty()) return;
  // GDI+ may hold the DC; flush so both draw in order.
  graphics_->Flush(Gdiplus::FlushIntentionSync);
  const FXSelectObject selected(memDC_.get(), GetFont(font, dpi_));
  ::SetTextColor(memDC_.get(), color & 0xFFFFFF);
  const UINT prefix = caption ? (underline ? 0 : DT_HIDEPREFIX) : DT_NOPREFIX;
  const FXPainted::Kind kind = icons_ ? FXPainted::Kind::Icon : FXPainted::Kind::Text;
  if (!(flags & DT_WORDBREAK)) {
    // One line: where DrawText puts it, noted before it is drawn.
    RECT box = r;
    const UINT measure = (flags & ~(DT_VCENTER | DT_CENTER | DT_RIGHT | DT_BOTTOM)) | prefix | DT_CALCRECT;
    ::DrawTextW(memDC_.get(), tvr::W(text), static_cast<int>(text.size()), &box, measure);
    const int w = std::min(box.right - box.left, r.right - r.left), h = box.bottom - box.top;
    const int left = (flags & DT_CENTER) ? r.left + (r.right - r.left - w) / 2 : (flags & DT_RIGHT) ? r.right - w : r.left;
    const int top = (flags & DT_VCENTER) ? r.top + (r.bottom - r.top - h) / 2 : (flags & DT_BOTTOM) ? r.bottom - h : r.top;
    const RECT at{left, top, left + w, top + h};
    Note(kind, caption ? WithoutAccessKey(text) : text, at, color, DominantColor(at), false);
    ::DrawTextW(memDC_.get(), tvr::W(text), static_cast<int>(text.size()), &r, flags | prefix);
  } else {
    const LaidOutText laid = LayOut(memDC_.get(), text, std::max<int>(1, r.right - r.left), caption);
    int y = r.top;
    for (size_t i = 0; i < laid.lines.size(); ++i, y += laid.lineHeight) {
      const std::u16string& line = laid.lines[i];
      const int w = std::min<int>(ShownWidth(memDC_.get(), line, caption), r.right - r.left);
      const int left = (flags & DT_CENTER) ? r.left + (r.right - r.left - w) / 2 : (flags & DT_RIGHT) ? r.right - w : r.left;
      RECT lr{r.left, y, r.right, y + laid.lineHeight};
      if (line.empty()) continue;
      const RECT at{left, y, left + w, y + laid.lineHeight};
      Note(kind, caption ? WithoutAccessKey(line) : line, at, color, DominantColor(at), laid.wrapped[i]);
      const UINT lineFlags = (flags & (DT_CENTER | DT_RIGHT | DT_END_ELLIPSIS)) | DT_SINGLELINE | DT_NOCLIP | prefix;
      ::DrawTextW(memDC_.get(), tvr::W(line), static_cast<int>(line.size()), &lr, lineFlags);
    }
  }
}

void FXCanvas::Text(const std::u16string& text, RECT r, const FXFont& font, FXColor color, UINT flags) {
  DrawTextLines(text, r, font, color, flags, false, false);
}

void FXCanvas::Caption(const std::u16string& caption, RECT r, const FXFont& font, FXColor color, UINT flags,
                       bool underline) {
  DrawTextLines(caption, r, font, color, flags, true, underline);
}

void FXCanvas::FocusRing(Gdiplus::RectF r, float radius, FXColor color, float width) {
  graphics_->Flush(Gdiplus::FlushIntentionSync);
  const RECT box{static_cast<LONG>(r.X), static_cast<LONG>(r.Y), static_cast<LONG>(r.X + r.Width + 1.0f),
                 static_cast<LONG>(r.Y + r.Height + 1.0f)};
  // What the ring stands out from: the surface just outside and under it.
  Note(FXPainted::Kind::Focus, u"", box, color, DominantColor(box), false);
  StrokeRound(r, radius, color, width);
}

void FXCanvas::FocusLine(float x1, float y1, float x2, float y2, FXColor color, float width) {
  graphics_->Flush(Gdiplus::FlushIntentionSync);
  const float half = width / 2 + 1.0f;
  const RECT box{static_cast<LONG>(std::min(x1, x2) - half), static_cast<LONG>(std::min(y1, y2) - half),
                 static_cast<LONG>(std::max(x1, x2) + half), static_cast<LONG>(std::max(y1, y2) + half)};
  Note(FXPainted::Kind::Focus, u"", box, color, DominantColor(box), false);
  Line(x1, y1, x2, y2, color, width);
}

namespace {
SIZE MeasureAt(const std::u16string& text, const FXFont& font, UINT dpi, int wrapWidth, bool caption) {
  const UniqueMemoryDC memory(::CreateCompatibleDC(nullptr));
  const HDC dc = memory.get();
  const FXSelectObject selected(dc, GetFont(font, dpi));
  SIZE s{};
  const std::u16string measured = text.empty() ? u" " : text;
  if (wrapWidth > 0) {
    const LaidOutText laid = LayOut(dc, measured, wrapWidth, caption);
    s = SIZE{laid.width, laid.lineHeight * static_cast<LONG>(std::max<size_t>(laid.lines.size(), 1))};
  } else {
    RECT r{0, 0, 0, 0};
    const std::u16string shown = caption ? WithoutAccessKey(measured) : measured;
    ::DrawTextW(dc, tvr::W(shown), static_cast<int>(shown.size()), &r, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    s = SIZE{r.right - r.left, r.bottom - r.top};
  }
  if (text.empty()) s.cx = 0;
  return s;
}
}  // namespace

SIZE MeasureCaptionAt(const std::u16string& caption, const FXFont& font, UINT dpi, int wrapWidth) {
  return MeasureAt(caption, font, dpi, wrapWidth, true);
}

SIZE FXCanvas::MeasureText(const std::u16string& text, const FXFont& font, int wrapWidth) {
  return MeasureTextAt(text, font, dpi_, wrapWidth);
}

SIZE MeasureTextAt(const std::u16string& text, const FXFont& font, UINT dpi, int wrapWidth) {
  return MeasureAt(text, font, dpi, wrapWidth, false);
}

Gdiplus::RectF RectFOf(const RECT& r) {
  return Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                        static_cast<float>(r.bottom - r.top));
}

Gdiplus::RectF Inflate(Gdiplus::RectF r, float dx, float dy) {
  return Gdiplus::RectF(r.X - dx, r.Y - dy, r.Width + 2 * dx, r.Height + 2 * dy);
}

}  // namespace vexa

#include "ui/ThemeManager.h"

namespace vexa {

void DrawGlyphs(FXCanvas& c, const std::u16string& glyphs, const RECT& r, FXColor color, const FXColor* secondary) {
  if (glyphs.empty()) return;
  const int box = std::min(r.right - r.left, r.bottom - r.top);
  if (box <= 0) return;
  // Icon fonts fill about their em square: the character height is the box (in device pixels).
  FXFont f{ThemeManager().IconFont, MulDiv(box, 96, static_cast<int>(c.Dpi()))};
  for (size_t i = 0; i < glyphs.size(); ++i) {
    std::u16string one(1, glyphs[i]);
    // Surrogate pairs stay together.
    if (glyphs[i] >= 0xD800 && glyphs[i] < 0xDC00 && i + 1 < glyphs.size()) one.push_back(glyphs[++i]);
    const FXColor ink = (i > 0 && secondary) ? *secondary : color;
    c.SetDrawingIcons(true);
    c.Text(one, r, f, ink, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
    c.SetDrawingIcons(false);
  }
}

}  // namespace vexa
