#include "ui/Graphics.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

#include "system/WinText_win.h"
#include "ui/logic/AccessKeys.h"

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

void FXCanvas::Text(const std::u16string& text, RECT r, const FXFont& font, FXColor color, UINT flags) {
  if (text.empty()) return;
  // GDI+ may hold the DC; flush so both draw in order.
  graphics_->Flush(Gdiplus::FlushIntentionSync);
  const FXSelectObject selected(memDC_.get(), GetFont(font, dpi_));
  ::SetTextColor(memDC_.get(), color & 0xFFFFFF);
  ::DrawTextW(memDC_.get(), tvr::W(text), static_cast<int>(text.size()), &r, flags | DT_NOPREFIX);
}

void FXCanvas::Caption(const std::u16string& caption, RECT r, const FXFont& font, FXColor color, UINT flags,
                       bool underline) {
  if (caption.empty()) return;
  graphics_->Flush(Gdiplus::FlushIntentionSync);
  const FXSelectObject selected(memDC_.get(), GetFont(font, dpi_));
  ::SetTextColor(memDC_.get(), color & 0xFFFFFF);
  // DrawText reads the "&" itself, as the system's controls do.
  ::DrawTextW(memDC_.get(), tvr::W(caption), static_cast<int>(caption.size()), &r,
              flags | (underline ? 0 : DT_HIDEPREFIX));
}

SIZE MeasureCaptionAt(const std::u16string& caption, const FXFont& font, UINT dpi, int wrapWidth) {
  return MeasureTextAt(WithoutAccessKey(caption), font, dpi, wrapWidth);
}

SIZE FXCanvas::MeasureText(const std::u16string& text, const FXFont& font, int wrapWidth) {
  return MeasureTextAt(text, font, dpi_, wrapWidth);
}

SIZE MeasureTextAt(const std::u16string& text, const FXFont& font, UINT dpi, int wrapWidth) {
  const UniqueMemoryDC dc(::CreateCompatibleDC(nullptr));
  const FXSelectObject selected(dc.get(), GetFont(font, dpi));
  RECT r{0, 0, wrapWidth > 0 ? wrapWidth : 0, 0};
  UINT flags = DT_CALCRECT | DT_NOPREFIX | (wrapWidth > 0 ? DT_WORDBREAK : DT_SINGLELINE);
  const std::u16string measured = text.empty() ? u" " : text;
  ::DrawTextW(dc.get(), tvr::W(measured), static_cast<int>(measured.size()), &r, flags);
  SIZE s{r.right - r.left, r.bottom - r.top};
  if (text.empty()) s.cx = 0;
  return s;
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
    c.Text(one, r, f, ink, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  }
}

}  // namespace vexa
