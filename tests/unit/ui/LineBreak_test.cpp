#include <gtest/gtest.h>

#include <string>

#include "system/Text.h"
#include "ui/logic/LineBreak.h"

namespace vexa {
namespace {

// One unit per Latin character, two per Han or kana character, as a proportional font roughly.
int Units(std::u16string_view s) {
  int w = 0;
  for (char16_t c : s) w += BreaksAround(c) ? 2 : 1;
  return w;
}

std::u16string Lines(std::u16string_view text, int width, bool wordsOnly = false) {
  std::u16string out;
  for (const TextLine& l : BreakLines(text, width, Units, wordsOnly)) {
    if (!out.empty()) out += u"|";
    out += text.substr(l.start, l.length);
  }
  return out;
}

TEST(LineBreak, LinesOfLatinAndCjkText) {
  struct Case {
    std::u16string text;
    int width;
    bool wordsOnly;
    std::u16string lines;
  };
  const Case cases[] = {
      {u"one two three", 100, false, u"one two three"},
      {u"one two three", 8, false, u"one two|three"},
      {u"one two three", 3, false, u"one|two|three"},    // a word wider than the width stays whole
      {u"a\r\nb\nc", 100, false, u"a|b|c"},
      {u"a\r\n\r\nb", 100, false, u"a||b"},
      {u"text\r\n", 100, false, u"text"},
      {u"ci-dessous ici", 6, false, u"ci-dessous|ici"},  // no break at a hyphen
      // Kinsoku: the full stop and the small kana never start a line; the break moves back.
      {u"あいうえお。", 10, false, u"あいう|えお。"},
      {u"あいうえっか", 8, false, u"あいう|えっか"},
      {u"あいう、えお", 6, false, u"あい|う、|えお"},
      // No one-character last line: "す。" takes a character along.
      {u"インストールします。", 18, false, u"インストールし|ます。"},
      {u"インストールしま", 14, false, u"インストール|しま"},
      // An opening bracket stays with what follows it.
      {u"ファイル「設定」", 10, false, u"ファイル|「設定」"},
      // A button's name breaks at spaces only.
      {u"次へ", 2, true, u"次へ"},
      {u"Only for this user", 10, true, u"Only for|this user"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.text, c.width, c.wordsOnly), c.lines) << tvr::Utf16ToUtf8(c.text) << " at " << c.width;
  }
}

TEST(LineBreak, WrappedLinesAreMarkedAndNoLineEndsWithSpaces) {
  const std::u16string text = u"one two\r\nthree four";
  const std::vector<TextLine> lines = BreakLines(text, 4, Units);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_FALSE(lines[0].wrapped);
  EXPECT_TRUE(lines[1].wrapped);
  EXPECT_FALSE(lines[2].wrapped);
  EXPECT_TRUE(lines[3].wrapped);
  for (const TextLine& l : lines) EXPECT_NE(text[l.start + l.length - 1], u' ');
}

TEST(LineBreak, NoLineOfAWrappedJapaneseTextBreaksTheRules) {
  // Every width of a long sentence: no line starts with a closing mark or small kana, none is
  // a one-character orphan at the end, each fits unless it is one unbreakable piece.
  const std::u16string text = u"インストールを続行するには、「次へ」をクリックしてください。ファイルはすぐにコピーされます。";
  for (int width = 6; width <= 60; ++width) {
    const std::vector<TextLine> lines = BreakLines(text, width, Units);
    std::u16string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      const std::u16string_view line = std::u16string_view(text).substr(lines[i].start, lines[i].length);
      joined += line;
      EXPECT_LE(Units(line), width) << width;
      EXPECT_FALSE(NoLineStart(line.front())) << width << ": " << tvr::Utf16ToUtf8(std::u16string(line));
      EXPECT_FALSE(NoLineEnd(line.back())) << width;
      if (i + 1 == lines.size() && i > 0) {
        EXPECT_GT(CountBeforeClosingMarks(line), 1u) << width << ": " << tvr::Utf16ToUtf8(std::u16string(lines.size() > 1 ? std::u16string_view(text).substr(lines[i - 1].start, lines[i - 1].length) : line)) << "|" << tvr::Utf16ToUtf8(std::u16string(line));
      }
    }
    EXPECT_EQ(joined, text) << width;
  }
}

}  // namespace
}  // namespace vexa
