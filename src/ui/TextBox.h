#pragma once
// Static text: headings and paragraphs. Window class "FXTextBox"; the window text is the text.
// Mouse input passes through to the window below, so a dialog can be dragged by its text.

#include <optional>

#include "ui/Controls.h"

namespace vexa {

enum class FXLayout3 : uint8_t { Beginning, Center, Ending };

// What a text box is made with, so that a page reads as one row per control:
// FXTextBox::Create(page, {.Name = u"...", .Bounds = {10, 80, 498, 30}, .WordWrap = true}).
struct FXTextBoxCreateArgs {
  std::u16string Name;
  std::u16string Text;
  FXBounds Bounds;
  std::optional<FXFont> Font;  // the theme's form font otherwise
  bool WordWrap = false;
  FXLayout3 LayoutHorizontal = FXLayout3::Beginning;
  FXLayout3 LayoutVertical = FXLayout3::Beginning;
  bool Elipsis = false;
  int MinFontHeight = 0;
  std::u16string Hint;
  bool Visible = true;
};

class FXTextBox : public FXControl {
 public:
  explicit FXTextBox(FXControl* parent, const std::u16string& text = {});
  // A text box that parent owns, made from args.
  static FXTextBox* Create(FXControl* parent, const FXTextBoxCreateArgs& args);

  FXFont Font;
  bool WordWrap = false;
  FXLayout3 LayoutHorizontal = FXLayout3::Beginning;
  FXLayout3 LayoutVertical = FXLayout3::Beginning;
  bool AutoSize = false;  // height follows the text
  bool Elipsis = false;
  // One line that is a path: too long for the box, it is drawn as its start and end with "…"
  // between them (the window text stays whole).
  bool PathEllipsis = false;
  // Single-line text wider than the box is drawn smaller, down to this height, before the
  // ellipsis applies; 0 keeps the font's height.
  int MinFontHeight = 0;
  int InnerMargin = 0;
  std::optional<FXColor> FontColor;  // custom colour; the theme's foreground otherwise

  void SetFont(const FXFont& font) {
    Font = font;
    Changed();
  }
  // Re-measures (AutoSize) and repaints after a property change.
  void Changed();
  bool TextFits() override;

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  void TextChanged() override { Changed(); }
  void Resized() override;
  void DescribeAccessible(FXAccessibleDescription& d) override;

 private:
  // What Paint draws: the text, the font after shrinking, the rectangle and DrawText's flags.
  struct TextLayout {
    std::u16string text;
    FXFont font;
    RECT rect{};
    UINT flags = 0;
    bool fits = true;
  };
  TextLayout Layout(int width, int height, UINT dpi) const;
};

}  // namespace vexa
