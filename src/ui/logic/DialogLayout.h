#pragma once
// Size of a dialog's content: the button strip plus the title and the word-wrapped text.
// Text measurement is the platform's; it comes in through DialogTextMeasure.

#include <functional>
#include <string>
#include <vector>

#include "ui/logic/Spacing.h"

namespace vexa {

struct DialogTextMeasure {
  // Height of one line ("Abc.") in the title and in the text font.
  std::function<int()> titleLineHeight;
  std::function<int()> textLineHeight;
  // Width of a single-line title.
  std::function<int(const std::u16string&)> titleWidth;
  // Number of lines of the text word-wrapped at the given width.
  std::function<int(const std::u16string&, int)> textLineCount;
};

struct DialogSizeInput {
  int buttonCount = 0;
  int buttonWidth = 110;
  int buttonHeight = 35;
  int buttonSpacing = 10;
  // Above and below the buttons in their strip: the theme's margin to the window's edge.
  int buttonStripPadding = WindowMargin;
  // With dynamic sizing: the width of each button as it will be created.
  bool dynamicSizing = false;
  std::vector<int> measuredButtonWidths;
  std::u16string title;
  std::u16string text;
  // FXIconDialog: the icon beside the header (0 = none).
  int iconSize = 0;
};

struct DialogSize {
  int width = 0;
  int height = 0;
  int headerWidth = 0;   // width of the title and text column
  int headerHeight = 0;
  int textTop = 0;       // offset of the text below the top of the content
  int textHeight = 0;
};

inline constexpr int DialogMinContentWidth = 400;
inline constexpr int DialogMaxHeaderWidth = 1000;
inline constexpr int DialogWidenStep = 50;
inline constexpr int DialogTitleGap = 8;
inline constexpr int DialogHeaderGap = 25;

int DialogButtonRowWidth(const DialogSizeInput& in);
DialogSize ComputeDialogContentSize(const DialogSizeInput& in, const DialogTextMeasure& measure);

// Width of a dynamically sized button: caption width + 20, or + round(1.25 x line height) + 25
// with an icon; never less than the standard width.
int DynamicButtonWidth(int captionWidth, bool hasIcon, int lineHeight, int standardWidth);

}  // namespace vexa
