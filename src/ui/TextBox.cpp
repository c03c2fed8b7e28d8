#include "ui/TextBox.h"

#include <algorithm>

#include "ui/ThemeManager.h"
#include "ui/logic/MiddleEllipsis.h"

namespace vexa {

FXTextBox::FXTextBox(FXControl* parent, const std::u16string& text) : FXControl(parent, L"FXTextBox") {
  Font.Name = ThemeManager().FormFont;
  SetText(text);
}

FXTextBox* FXTextBox::Create(FXControl* parent, const FXTextBoxCreateArgs& args) {
  auto* box = new FXTextBox(parent, args.Text);
  box->Name = args.Name;
  box->Hint = args.Hint;
  box->WordWrap = args.WordWrap;
  box->LayoutHorizontal = args.LayoutHorizontal;
  box->LayoutVertical = args.LayoutVertical;
  box->Elipsis = args.Elipsis;
  box->MinFontHeight = args.MinFontHeight;
  if (args.Font) box->SetFont(*args.Font);
  box->SetBounds(args.Bounds.Left, args.Bounds.Top, args.Bounds.Width, args.Bounds.Height);
  if (!args.Visible) box->SetVisible(false);
  return box;
}

void FXTextBox::Changed() {
  if (AutoSize) {
    // A wrap width of 0 means no wrapping, so a box narrower than its margins is measured with 1
    // instead.
    const int wrap = WordWrap ? std::max(1, S(Width() - 2 * InnerMargin)) : 0;
    const SIZE s = MeasureTextAt(Text(), Font, Dpi(), wrap);
    // Pixels are turned back into 96-dpi units: at 144 dpi a text 60 pixels high gives 40, plus
    // both margins.
    const int h = MulDiv(s.cy, 96, static_cast<int>(Dpi())) + 2 * InnerMargin;
    if (WordWrap) SetHeight(h);
    else SetBounds(Left(), Top(), MulDiv(s.cx, 96, static_cast<int>(Dpi())) + 2 * InnerMargin, h);
  }
  Invalidate();
}

void FXTextBox::Resized() {
  FXControl::Resized();
  // The height of wrapped text depends on the width. Changed sets only the height in this case, so
  // the width just measured against stays as it is.
  if (AutoSize && WordWrap) Changed();
}

LRESULT FXTextBox::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return FXControl::HandleMessage(msg, wp, lp);
}

FXTextBox::TextLayout FXTextBox::Layout(int width, int height, UINT dpi) const {
  const auto px = [dpi](int v) { return MulDiv(v, static_cast<int>(dpi), 96); };
  TextLayout out;
  out.rect = RECT{px(InnerMargin), px(InnerMargin), width - px(InnerMargin), height - px(InnerMargin)};
  out.text = Text();
  out.font = Font;
  const int roomX = out.rect.right - out.rect.left, roomY = out.rect.bottom - out.rect.top;
  if (!WordWrap) {
    // One line shows no line breaks; a translated title may end with one.
    while (!out.text.empty() && (out.text.back() == u'\r' || out.text.back() == u'\n')) out.text.pop_back();
    while (MinFontHeight > 0 && out.font.Height > MinFontHeight &&
           MeasureTextAt(out.text, out.font, dpi).cx > roomX) {
      --out.font.Height;
    }
    if (PathEllipsis) {
      out.text = MiddleEllipsis(out.text, [&](std::u16string_view t) {
        return MeasureTextAt(std::u16string(t), out.font, dpi).cx <= roomX;
      });
    }
  }
  out.flags = WordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  if (Elipsis) out.flags |= DT_END_ELLIPSIS;
  if (LayoutHorizontal == FXLayout3::Center) out.flags |= DT_CENTER;
  if (LayoutHorizontal == FXLayout3::Ending) out.flags |= DT_RIGHT;
  // DrawText measures a wrapped text wider than the box when one word does not fit.
  const SIZE s = MeasureTextAt(out.text, out.font, dpi, WordWrap ? std::max(roomX, 1) : 0);
  out.fits = out.text.empty() || (s.cx <= roomX && s.cy <= roomY);
  if (LayoutVertical != FXLayout3::Beginning) {
    // DrawText centres vertically only single lines: measure and offset.
    const int free = roomY - s.cy;
    if (free > 0) out.rect.top += LayoutVertical == FXLayout3::Center ? free / 2 : free;
  }
  return out;
}

bool FXTextBox::TextFits() {
  RECT rc{};
  // Without a window the rectangle stays empty, and text of any measured size counts as not
  // fitting.
  if (Handle()) ::GetClientRect(Handle(), &rc);
  return Layout(rc.right, rc.bottom, Dpi()).fits;
}

void FXTextBox::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_STATICTEXT;
  d.State |= STATE_SYSTEM_READONLY;
}

void FXTextBox::Paint(FXCanvas& c) {
  c.Clear(BackgroundColor());
  const TextLayout layout = Layout(c.Width(), c.Height(), c.Dpi());
  const FXColorSet& colors = CurrentColors();
  FXColor color = FontColor && !colors.highContrast ? *FontColor : colors.foreground;
  if (!Enabled()) color = colors.highContrast ? colors.grayText : BlendColor(color, BackgroundColor(), 0.55);
  c.Text(layout.text, layout.rect, layout.font, color, layout.flags);
}

}  // namespace vexa
