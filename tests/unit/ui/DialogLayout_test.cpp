/*
 * Checks the logic of message dialogs without opening a window: which buttons appear and in what
 * order, which one is highlighted, what Enter and Escape press, and how large the content becomes.
 * A button set is first planned into a strip, and the key assignment and the modal results are
 * then read from that strip. The size calculation gets its text measurements through callbacks,
 * which FixedPitch replaces with simple arithmetic so that exact pixel values can be expected.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/logic/DialogLayout.h"
#include "ui/logic/DialogTypes.h"

using namespace vexa;

namespace {

using B = TMsgDlgBtn;

// Each button sets the bit of its ordinal: Yes is bit 0, No bit 1 and Cancel bit 3, so the three
// together give 1 + 2 + 8 = 11.
TEST(DialogButtons, SetsUsedByTheProgramsHaveTheirMasks) {
  EXPECT_EQ(TMsgDlgButtons({B::mbOK}).Mask(), 4);
  EXPECT_EQ(TMsgDlgButtons({B::mbYes, B::mbNo}).Mask(), 3);
  EXPECT_EQ(TMsgDlgButtons({B::mbYes, B::mbNo, B::mbCancel}).Mask(), 11);
}

TEST(DialogButtons, OrderHighlightAndResultsPerSet) {
  struct Case {
    TMsgDlgButtons buttons;
    std::vector<std::u16string> captions;
    std::vector<bool> highlight;
    std::vector<TModalResult> results;
  };
  const Case cases[] = {
      {{B::mbOK}, {u"OK"}, {true}, {1}},
      {{B::mbYes, B::mbNo}, {u"Yes", u"No"}, {true, false}, {6, 7}},
      {{B::mbYes, B::mbNo, B::mbCancel}, {u"Yes", u"No", u"Cancel"}, {true, false, false}, {6, 7, 2}},
      {{B::mbNo, B::mbCancel}, {u"No", u"Cancel"}, {false, false}, {7, 2}},
      // Passed in any order, the strip is built in ascending ordinal order.
      {{B::mbClose, B::mbRetry, B::mbAbort}, {u"Abort", u"Retry", u"Close"}, {false, true, false}, {3, 4, 8}},
      {{B::mbNoToAll, B::mbYesToAll, B::mbHelp}, {u"No to All", u"Yes to All", u"Help"}, {false, true, false}, {13, 14, 9}},
  };
  for (const Case& c : cases) {
    // The empty second set means that no highlight was asked for, so the built-in priority
    // decides.
    const auto plan = PlanModalButtons(c.buttons, {}, DialogButtonLabels);
    // A wrong count has to stop the test here, because the loop uses the plan's indexes on the
    // expected lists.
    ASSERT_EQ(plan.size(), c.captions.size()) << c.buttons.Mask();
    for (size_t i = 0; i < plan.size(); ++i) {
      EXPECT_EQ(plan[i].text, c.captions[i]) << c.buttons.Mask() << " #" << i;
      EXPECT_EQ(plan[i].highlight, c.highlight[i]) << c.buttons.Mask() << " #" << i;
      EXPECT_EQ(ModalResultForTag(plan[i].tag), c.results[i]) << c.buttons.Mask() << " #" << i;
    }
  }
}

TEST(DialogButtons, HighlightCandidatesInPriorityOrder) {
  // Yes beats OK, OK beats Retry, ... and only one is chosen.
  EXPECT_EQ(HighlightedButtons({B::mbOK, B::mbYes}, {}), TMsgDlgButtons({B::mbYes}));
  EXPECT_EQ(HighlightedButtons({B::mbRetry, B::mbOK}, {}), TMsgDlgButtons({B::mbOK}));
  EXPECT_EQ(HighlightedButtons({B::mbYesToAll, B::mbAll}, {}), TMsgDlgButtons({B::mbAll}));
  EXPECT_TRUE(HighlightedButtons({B::mbIgnore, B::mbHelp, B::mbClose}, {}).Empty());
  // An explicit set wins, even with buttons the dialog does not have.
  EXPECT_EQ(HighlightedButtons({B::mbYes, B::mbNo}, {B::mbNo}), TMsgDlgButtons({B::mbNo}));
}

TEST(DialogButtons, EnterPressesTheHighlightedEscapeTheSafestAnswer) {
  struct Case {
    TMsgDlgButtons buttons;
    int enter, escape;  // indices into the strip, -1: none
  };
  // Escape prefers Cancel to No, and takes No or Close when there is no Cancel. A lone OK button
  // answers both keys.
  const Case cases[] = {
      {{B::mbOK}, 0, 0},
      {{B::mbYes, B::mbNo}, 0, 1},
      {{B::mbYes, B::mbNo, B::mbCancel}, 0, 2},
      {{B::mbNo, B::mbCancel}, -1, 1},
      {{B::mbAbort, B::mbRetry, B::mbClose}, 1, 2},
      // No safe answer and more than one button: Escape does nothing.
      {{B::mbAbort, B::mbRetry, B::mbIgnore}, 1, -1},
  };
  for (const Case& c : cases) {
    const ModalKeyButtons keys = PlanModalKeys(PlanModalButtons(c.buttons, {}, DialogButtonLabels));
    EXPECT_EQ(keys.enter, c.enter) << c.buttons.Mask();
    EXPECT_EQ(keys.escape, c.escape) << c.buttons.Mask();
  }
}

TEST(DialogButtons, UnknownTagsGiveNoResult) {
  // Labels exist for tags 0 to 11, so -1 and 12 are the nearest values outside.
  for (int tag : {-1, 12, 15, 100}) EXPECT_EQ(ModalResultForTag(tag), mrNone) << tag;
}

TEST(DialogButtons, LabelsAreFilledFromTheDialogsPageKeys) {
  // The labels are shared by the whole program, and other tests expect captions such as "Yes", so
  // the old ones are put back at the end.
  const TButtonLabelsArray saved = DialogButtonLabels;
  FillDialogButtonLabels([](const std::u16string& key) { return u"[" + key + u"]"; });
  EXPECT_EQ(DialogButtonLabels[0], u"[button_yes]");
  EXPECT_EQ(DialogButtonLabels[8], u"[button_no_to_all]");
  EXPECT_EQ(DialogButtonLabels[11], u"[button_close]");
  DialogButtonLabels = saved;
}

// Fixed-pitch measurement: 7 px a character, lines 20 px (text) and 25 px (title), greedy wrap.
DialogTextMeasure FixedPitch() {
  DialogTextMeasure m;
  m.titleLineHeight = [] { return 25; };
  m.textLineHeight = [] { return 20; };
  // Titles are measured at 9 px a character, wider than the 7 px of the text.
  m.titleWidth = [](const std::u16string& t) { return static_cast<int>(t.size()) * 9; };
  m.textLineCount = [](const std::u16string& t, int width) {
    // At least one character fits on a line, even when the width is below 7 px.
    const int perLine = std::max(1, width / 7);
    // An empty text still counts as one line.
    int lines = 1, used = 0;
    size_t i = 0;
    while (i < t.size()) {
      size_t j = t.find(u' ', i);
      if (j == std::u16string::npos) j = t.size();
      const int word = static_cast<int>(j - i);
      // Every word but the first on a line also needs one character for the space before it.
      const int need = used == 0 ? word : used + 1 + word;
      // A word longer than the line stays on a line of its own, without an empty line before it.
      if (need > perLine && used > 0) {
        ++lines;
        used = word;
      } else {
        used = need;
      }
      i = j + 1;
    }
    return lines;
  };
  return m;
}

std::u16string Words(int count) {
  std::u16string s;
  for (int i = 0; i < count; ++i) s += i ? u" lorem" : u"lorem";
  return s;
}

TEST(DialogSize, ShortTextKeepsTheMinimumWidth) {
  DialogSizeInput in;
  in.buttonCount = 1;
  in.title = u"Error";
  in.text = u"Could not open the file.";
  const DialogSize s = ComputeDialogContentSize(in, FixedPitch());
  EXPECT_EQ(s.width, 400);
  // 59 (buttons: 35 and the margin of 12 above and below) + title 25 + 8 + one text line 20 + 25.
  EXPECT_EQ(s.height, 59 + 33 + 20 + 25);
}

TEST(DialogSize, LongTextWidensIn50PxStepsUntilAThirdOfTheWidth) {
  const DialogTextMeasure m = FixedPitch();
  int previous = 0;
  // 80 words show the search at work. At 400 px 9 words fit a line, so 9 lines take 180 px, more
  // than 133; at 450 px 8 lines take 160, more than 150; at 500 px 7 lines take 140, which is
  // within 166.
  for (int words : {30, 80, 200, 300}) {
    DialogSizeInput in;
    in.buttonCount = 2;
    in.text = Words(words);
    const DialogSize s = ComputeDialogContentSize(in, m);
    EXPECT_EQ((s.width - 400) % 50, 0) << words;
    // At the 1000 px limit the text may be taller than a third of the width, because the dialog
    // cannot widen further.
    if (s.width < 1000) {
      EXPECT_LE(s.textHeight, s.width / 3) << words;
    }
    EXPECT_EQ(s.textHeight, m.textLineCount(in.text, s.width) * 20) << words;
    // The narrowest such width: one step less would still be too tall.
    if (s.width > 400) {
      EXPECT_GT(m.textLineCount(in.text, s.width - 50) * 20, (s.width - 50) / 3) << words;
    }
    EXPECT_EQ(s.height, 59 + s.textHeight + 25);
    EXPECT_GE(s.width, previous);
    previous = s.width;
  }
  EXPECT_GT(previous, 400);
}

TEST(DialogSize, HugeTextStopsAt1000AndOnlyGrowsInHeight) {
  DialogSizeInput in;
  in.buttonCount = 3;
  in.text = Words(2000);
  // At 1000 px a line holds 142 characters or 23 words, so 2000 words need 87 lines and 1740 px.
  const DialogSize s = ComputeDialogContentSize(in, FixedPitch());
  EXPECT_EQ(s.width, 1000);
  EXPECT_GT(s.textHeight, 1000 / 3);
  EXPECT_EQ(s.textHeight, FixedPitch().textLineCount(in.text, 1000) * 20);
}

TEST(DialogSize, ButtonRowAndLongTitleWiden) {
  DialogSizeInput in;
  in.buttonCount = 5;  // 5 x 120 + 10
  EXPECT_EQ(ComputeDialogContentSize(in, FixedPitch()).width, 610);
  // Without a title and a text only the button row is left.
  EXPECT_EQ(ComputeDialogContentSize(in, FixedPitch()).height, 59);
  in.buttonCount = 1;
  in.title = std::u16string(60, u'W');  // 540 px
  EXPECT_EQ(ComputeDialogContentSize(in, FixedPitch()).width, 540);
  in.title = std::u16string(200, u'W');  // 1800 px, capped
  EXPECT_EQ(ComputeDialogContentSize(in, FixedPitch()).width, 1000);
}

TEST(DialogSize, DynamicButtonsAndIconDialog) {
  DialogSizeInput in;
  in.buttonCount = 3;
  in.dynamicSizing = true;
  in.measuredButtonWidths = {200, 150, 160};
  // The measured widths add up to 510, and the row adds 30 for the three buttons.
  EXPECT_EQ(DialogButtonRowWidth(in), 540);
  // 60 + 20 = 80 is raised to the minimum of 110, while 100 + 20 = 120 is already above it. The
  // flag adds another 30.
  EXPECT_EQ(DynamicButtonWidth(60, false, 20, 110), 110);
  EXPECT_EQ(DynamicButtonWidth(100, false, 20, 110), 120);
  EXPECT_EQ(DynamicButtonWidth(100, true, 20, 110), 150);

  DialogSizeInput icon;
  icon.buttonCount = 1;
  icon.title = u"T";
  icon.iconSize = 50;
  const DialogSize s = ComputeDialogContentSize(icon, FixedPitch());
  // The icon of 50 and 10 more are added to the minimum of 400, and the header keeps the full 400.
  EXPECT_EQ(s.width, 460);
  EXPECT_EQ(s.headerWidth, 400);
  EXPECT_EQ(s.height, 59 + 60);  // header 25+8+25 = 58 raised to 60
}

}  // namespace
