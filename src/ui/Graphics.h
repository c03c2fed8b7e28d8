#pragma once
// Drawing helpers of the toolkit: fonts cached per DPI, a double-buffered canvas that draws
// anti-aliased shapes with GDI+ and text with GDI.

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <memory>
#include <string>
#include <vector>

#include "system/Handle_win.h"
#include "ui/GdiOwners.h"
#include "ui/logic/ThemeColors.h"

namespace vexa {

// Starts GDI+ once for the process; later calls do nothing.
void EnsureGdiPlus();

struct FXFont {
  std::u16string Name = u"Segoe UI";
  int Height = 15;  // character height in pixels at 96 DPI
  int Weight = FW_NORMAL;
  bool Italic = false;
  bool operator==(const FXFont&) const = default;
};

// A GDI font for the face at the DPI; owned by a process-wide cache.
HFONT GetFont(const FXFont& font, UINT dpi);

inline Gdiplus::Color ToGdip(FXColor c, BYTE alpha = 255) {
  return Gdiplus::Color(alpha, ColorR(c), ColorG(c), ColorB(c));
}

// What a paint drew, for the layout checks from outside ("FXQueryPainted"): each line of text
// as laid out, each icon and each focus ring, with its colour and the colour it was drawn on
// (read back from the bitmap just before). Rectangles are in the control's client pixels.
struct FXPainted {
  enum class Kind : char { Text = 'T', Icon = 'G', Focus = 'F' };
  Kind kind = Kind::Text;
  std::u16string text;
  RECT rect{};
  FXColor color = 0;
  FXColor background = 0;
  bool wrapped = false;  // a line that begins where the text was broken
};

// "FXQueryPainted" from outside, with the asking window in wParam; SendPainted answers it for
// window with what it drew, as WM_COPYDATA to the asker, one record a line.
bool IsPaintedQuery(UINT msg, WPARAM wp);
void SendPainted(HWND window, WPARAM asker, const std::vector<FXPainted>& painted);

// The colour most of r shows in dc now (45 points read; the text on it is the minority).
FXColor DominantColorIn(HDC dc, const RECT& r);

// Paints into an off-screen bitmap and copies it to the window in one go (no flicker).
class FXCanvas {
 public:
  FXCanvas(HDC target, const RECT& area, UINT dpi);
  ~FXCanvas();
  FXCanvas(const FXCanvas&) = delete;
  FXCanvas& operator=(const FXCanvas&) = delete;

  HDC DC() const { return memDC_.get(); }
  Gdiplus::Graphics& G() { return *graphics_; }
  UINT Dpi() const { return dpi_; }
  // Logical (96 DPI) length to device pixels.
  int S(int v) const { return MulDiv(v, static_cast<int>(dpi_), 96); }
  float Sf(float v) const { return v * static_cast<float>(dpi_) / 96.0f; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Clear(FXColor color);
  void FillRect(const RECT& r, FXColor color);
  void FillRound(Gdiplus::RectF r, float radius, FXColor color, BYTE alpha = 255);
  void StrokeRound(Gdiplus::RectF r, float radius, FXColor color, float width, BYTE alpha = 255);
  void FillEllipse(Gdiplus::RectF r, FXColor color);
  void StrokeEllipse(Gdiplus::RectF r, FXColor color, float width);
  void Line(float x1, float y1, float x2, float y2, FXColor color, float width);
  // GDI text; flags are DrawText's.
  void Text(const std::u16string& text, RECT r, const FXFont& font, FXColor color, UINT flags);
  SIZE MeasureText(const std::u16string& text, const FXFont& font, int wrapWidth = 0);
  // A control's caption: "&" marks its access key (ui/logic/AccessKeys.h), drawn underlined
  // unless the window hides keyboard cues. Wrapped (DT_WORDBREAK), it breaks between words only.
  void Caption(const std::u16string& caption, RECT r, const FXFont& font, FXColor color, UINT flags, bool underline);
  // The keyboard focus ring, and a focus line (a field's underline while typing).
  void FocusRing(Gdiplus::RectF r, float radius, FXColor color, float width);
  void FocusLine(float x1, float y1, float x2, float y2, FXColor color, float width);
  // Icon glyphs drawn next are icons, not text.
  void SetDrawingIcons(bool icons) { icons_ = icons; }

  // Where the paint notes what it drew (none by default).
  std::vector<FXPainted>* Record = nullptr;

 private:
  void ReleaseGraphics();
  // Text drawn line by line: wrapped texts break as BreakLines says (kinsoku for Japanese and
  // Chinese), captions between words only.
  void DrawTextLines(const std::u16string& text, RECT r, const FXFont& font, FXColor color, UINT flags, bool caption,
                     bool underline);
  // The colour most of the rectangle shows now.
  FXColor DominantColor(const RECT& r);
  void Note(FXPainted::Kind kind, const std::u16string& text, const RECT& r, FXColor color, FXColor background,
            bool wrapped);
  bool icons_ = false;
  HDC target_;
  RECT area_;
  UINT dpi_;
  int width_, height_;
  // Gone in reverse: the bitmap is selected out, deleted, then the DC.
  UniqueMemoryDC memDC_;
  tvr::UniqueBitmap bitmap_;
  FXSelectObject bitmapSelected_;
  std::unique_ptr<Gdiplus::Graphics> graphics_;
};

// Text measuring outside painting (dialog sizing, auto-sized buttons), in device pixels; wrapped
// as the canvas draws it.
SIZE MeasureTextAt(const std::u16string& text, const FXFont& font, UINT dpi, int wrapWidth = 0);
// A caption as Caption draws it: the access key's marker takes no room, lines break between
// words only.
SIZE MeasureCaptionAt(const std::u16string& caption, const FXFont& font, UINT dpi, int wrapWidth = 0);

Gdiplus::RectF RectFOf(const RECT& r);
Gdiplus::RectF Inflate(Gdiplus::RectF r, float dx, float dy);

}  // namespace vexa

namespace vexa {

// An image made of icon-font glyphs ("SelectSegoe"): each glyph is drawn centred into the same
// rectangle, so several glyphs lie over each other.
struct FXIconSelect {
  std::u16string Glyphs;
  void SelectSegoe(const std::u16string& glyphs) { Glyphs = glyphs; }
  void SelectNone() { Glyphs.clear(); }
  bool Enabled() const { return !Glyphs.empty(); }
};

// Draws the glyphs of the icon font centred in r; the font size fits the first glyph to r.
// colors[i] (when given) paints glyph i, else color.
void DrawGlyphs(FXCanvas& canvas, const std::u16string& glyphs, const RECT& r, FXColor color,
                const FXColor* secondary = nullptr);

}  // namespace vexa
