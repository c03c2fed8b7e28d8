#include "ui/logic/DialogLayout.h"

#include <algorithm>
#include <cmath>

namespace vexa {

int DialogButtonRowWidth(const DialogSizeInput& in) {
  if (in.buttonCount <= 0) return 0;
  if (in.dynamicSizing && static_cast<int>(in.measuredButtonWidths.size()) == in.buttonCount) {
    int sum = 0;
    for (int w : in.measuredButtonWidths) sum += w + in.buttonSpacing;
    return sum;
  }
  return in.buttonCount * (in.buttonWidth + in.buttonSpacing) + in.buttonSpacing;
}

DialogSize ComputeDialogContentSize(const DialogSizeInput& in, const DialogTextMeasure& measure) {
  int width = DialogMinContentWidth;
  int buttonsHeight = 0;
  if (in.buttonCount > 0) {
    width = std::max(DialogMinContentWidth, DialogButtonRowWidth(in));
    buttonsHeight = 2 * in.buttonStripPadding + in.buttonHeight;
  }
  const int iconExtra = in.iconSize > 0 ? in.iconSize + 10 : 0;

  // The text is laid out as wide as the content, so the trial width starts at the content
  // width found so far (never narrower than the 400 px minimum).
  DialogSize out;
  int headerWidth = width;
  int headerHeight = 0;
  if (!in.title.empty()) {
    headerHeight += measure.titleLineHeight() + DialogTitleGap;
    const int tw = measure.titleWidth(in.title);
    if (tw > headerWidth) headerWidth = std::min(tw, DialogMaxHeaderWidth);
  }
  out.textTop = headerHeight;
  if (!in.text.empty()) {
    const int lineHeight = measure.textLineHeight();
    int trial = headerWidth;
    int textHeight = measure.textLineCount(in.text, trial) * lineHeight;
    while (trial < DialogMaxHeaderWidth && textHeight > trial / 3) {
      trial += DialogWidenStep;
      textHeight = measure.textLineCount(in.text, std::min(trial, DialogMaxHeaderWidth)) * lineHeight;
    }
    if (trial != headerWidth) headerWidth = std::min(trial, DialogMaxHeaderWidth);
    textHeight = measure.textLineCount(in.text, headerWidth) * lineHeight;
    out.textHeight = textHeight;
    headerHeight += textHeight;
  }
  if (!in.title.empty() || !in.text.empty()) headerHeight += DialogHeaderGap;
  if (in.iconSize > 0) headerHeight = std::max(headerHeight, in.iconSize + 10);

  out.width = std::max(width, headerWidth) + iconExtra;
  out.headerWidth = std::max(width, headerWidth);
  out.headerHeight = headerHeight;
  out.height = buttonsHeight + headerHeight;
  return out;
}

int DynamicButtonWidth(int captionWidth, bool hasIcon, int lineHeight, int standardWidth) {
  const int w = hasIcon ? captionWidth + static_cast<int>(std::lround(1.25 * lineHeight)) + 25 : captionWidth + 20;
  return std::max(w, standardWidth);
}

}  // namespace vexa
