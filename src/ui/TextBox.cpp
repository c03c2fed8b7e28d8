#include "ui/TextBox.h"

#include "ui/ThemeManager.h"

namespace vexa {

FXTextBox::FXTextBox(FXControl* parent, const std::u16string& text) : FXControl(parent, L"FXTextBox") {
  Font.Name = ThemeManager().FormFont;
  SetText(text);
}

void FXTextBox::Changed() {
  if (AutoSize) {
    const int wrap = WordWrap ? std::max(1, S(Width() - 2 * InnerMargin)) : 0;
    const SIZE s = MeasureTextAt(Text(), Font, Dpi(), wrap);
    const int h = MulDiv(s.cy, 96, static_cast<int>(Dpi())) + 2 * InnerMargin;
    if (WordWrap) SetHeight(h);
    else SetBounds(Left(), Top(), MulDiv(s.cx, 96, static_cast<int>(Dpi())) + 2 * InnerMargin, h);
  }
  Invalidate();
}

void FXTextBox::Resized() {
  FXControl::Resized();
  if (AutoSize && WordWrap) Changed();
}

LRESULT FXTextBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return FXControl::HandleMessage(msg, wp, lp);
}

void FXTextBox::Paint(FXCanvas& c) {
  c.Clear(BackgroundColor());
  RECT r{c.S(InnerMargin), c.S(InnerMargin), c.Width() - c.S(InnerMargin), c.Height() - c.S(InnerMargin)};
  std::u16string text = Text();
  FXFont font = Font;
  if (!WordWrap) {
    // One line shows no line breaks; a translated title may end with one.
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n')) text.pop_back();
    while (MinFontHeight > 0 && font.Height > MinFontHeight && c.MeasureText(text, font).cx > r.right - r.left) {
      --font.Height;
    }
  }
  UINT flags = WordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  if (Elipsis) flags |= WordWrap ? DT_END_ELLIPSIS : DT_END_ELLIPSIS;
  if (LayoutHorizontal == FXLayout3::Center) flags |= DT_CENTER;
  if (LayoutHorizontal == FXLayout3::Ending) flags |= DT_RIGHT;
  if (LayoutVertical != FXLayout3::Beginning) {
    // DrawText centres vertically only single lines: measure and offset.
    const SIZE s = c.MeasureText(text, font, WordWrap ? r.right - r.left : 0);
    const int free = (r.bottom - r.top) - s.cy;
    if (free > 0) r.top += LayoutVertical == FXLayout3::Center ? free / 2 : free;
  }
  FXColor color = FontColor ? *FontColor : CurrentColors().foreground;
  if (!Enabled()) color = BlendColor(color, BackgroundColor(), 0.55);
  c.Text(text, r, font, color, flags);
}

}  // namespace vexa
