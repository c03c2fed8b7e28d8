#pragma once
// Line breaking of wrapped text as the controls draw it: between words at spaces, and between
// the characters of Japanese and Chinese text with the kinsoku rules (no line starts with a
// closing mark or a small kana, none ends with an opening bracket). A wrapped paragraph never
// ends in a line of one character (and its closing marks): the break before it moves back.

#include <functional>
#include <string_view>
#include <vector>

namespace vexa {

struct TextLine {
  size_t start = 0;       // in the text
  size_t length = 0;      // without the spaces and the line break that end it
  bool wrapped = false;   // begins where a line was broken, not at the text's start or a break
};

// Width of a piece of text in the caller's units.
using MeasureWidth = std::function<int(std::u16string_view)>;

// Lines of text for the width. wordsOnly breaks at spaces only (a button's name: its words stay
// whole). A word wider than the width stays one line of its own, wider than the width.
std::vector<TextLine> BreakLines(std::u16string_view text, int width, const MeasureWidth& measure,
                                 bool wordsOnly = false);

// Characters of Japanese and Chinese that no line may start with: closing marks, full stops
// and commas, the long-vowel mark and small kana.
bool NoLineStart(char16_t c);
// Opening brackets and quotes: no line ends with one.
bool NoLineEnd(char16_t c);
// A character of Han, kana or full-width forms: lines may break before and after it.
bool BreaksAround(char16_t c);
// Characters of the line that are not closing marks (a line of one such is an orphan).
size_t CountBeforeClosingMarks(std::u16string_view line);

}  // namespace vexa
