/*
 * Splits text into lines that fit a width, given as offsets into the text rather than copies.
 * BreakLines cuts at line breaks and hands each non-empty paragraph to BreakParagraph, which fills
 * lines greedily and then mends a last line that is too short. Both passes ask MayBreakBetween
 * where a line may end other than at a space, and the caller's measure decides what fits.
 */
#include "ui/logic/LineBreak.h"

namespace vexa {

namespace {
constexpr std::u16string_view kNoStart =
    u"、。，．,.!?！？：；:;)）]］}｝」』】〕〉》〙〗〛’”゛゜ー・…‥々ゝゞヽヾ"
    u"ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ％%";
constexpr std::u16string_view kNoEnd = u"(（[［{｛「『【〔〈《〘〖〚‘“";

bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u3000'; }
bool IsBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

// Whether a line may break between text[i - 1] and text[i] (i > 0, neither a space).
bool MayBreakBetween(std::u16string_view text, size_t i, bool wordsOnly) {
  if (wordsOnly) return false;
  const char16_t before = text[i - 1], after = text[i];
  // At least one side must be a character BreaksAround accepts, so "3.5" stays whole although "."
  // is in kNoStart.
  if (!BreaksAround(before) && !BreaksAround(after)) return false;
  return !NoLineStart(after) && !NoLineEnd(before);
}

// Lines of one paragraph (no line breaks inside), offsets from base.
void BreakParagraph(std::u16string_view text, size_t base, int width, const MeasureWidth& measure, bool wordsOnly,
                    std::vector<TextLine>& out) {
  // out may already hold earlier paragraphs; this index keeps the wrapped flag and the orphan step
  // within the current one.
  const size_t first = out.size();
  size_t start = 0;
  while (start < text.size()) {
    // The longest piece from start that fits and ends at a break opportunity.
    size_t end = text.size(), fitEnd = 0, fitNext = 0;
    size_t i = start;
    while (i < text.size()) {
      size_t pieceEnd = 0, next = 0;
      if (IsSpace(text[i])) {
        pieceEnd = i;
        next = i;
        while (next < text.size() && IsSpace(text[next])) ++next;
      } else if (i > start && MayBreakBetween(text, i, wordsOnly)) {
        pieceEnd = next = i;
      }
      if (pieceEnd > start) {
        // The piece is measured without the spaces after it, so they never push a word to the next
        // line.
        if (measure(text.substr(start, pieceEnd - start)) > width) break;
        fitEnd = pieceEnd;
        fitNext = next;
      }
      i = (next > i) ? next : i + 1;
    }
    // The scan gets to the end only if no piece was too wide; what follows the last break
    // opportunity is still unmeasured, so the whole rest is checked here.
    if (i >= text.size() && measure(text.substr(start)) <= width) {
      end = text.size();
      fitNext = text.size();
    } else if (fitEnd > start) {
      end = fitEnd;
    } else {
      // Nothing fits: the first piece alone, however wide.
      end = start + 1;
      while (end < text.size() && !IsSpace(text[end]) && !MayBreakBetween(text, end, wordsOnly)) ++end;
      fitNext = end;
      while (fitNext < text.size() && IsSpace(text[fitNext])) ++fitNext;
    }
    size_t length = end - start;
    while (length > 0 && IsSpace(text[start + length - 1])) --length;
    out.push_back({base + start, length, out.size() > first});
    // Resuming at fitNext drops the spaces at the break: "ab cd" at a width of two characters
    // gives offsets 0 and 3.
    start = fitNext > start ? fitNext : end;
  }
  // An orphan: the last line holds one character and its closing marks. Move the break before
  // it back to the previous opportunity where the new last line still fits.
  if (out.size() - first < 2) return;
  TextLine& last = out.back();
  TextLine& prev = out[out.size() - 2];
  if (CountBeforeClosingMarks(text.substr(last.start - base, last.length)) > 1) return;
  const size_t prevStart = prev.start - base, lastEnd = last.start - base + last.length;
  // Walks back from the old break, one character at a time. Five Han characters at a width of four
  // first split 4 + 1; cutting at 3 makes it 3 + 2. Spaces are passed over, so wordsOnly text
  // keeps its lines.
  for (size_t cut = last.start - base - 1; cut > prevStart; --cut) {
    if (IsSpace(text[cut]) || IsSpace(text[cut - 1])) continue;
    if (!MayBreakBetween(text, cut, wordsOnly)) continue;
    if (measure(text.substr(cut, lastEnd - cut)) > width) break;
    prev.length = cut - prevStart;
    while (prev.length > 0 && IsSpace(text[prevStart + prev.length - 1])) --prev.length;
    last.start = base + cut;
    last.length = lastEnd - cut;
    if (CountBeforeClosingMarks(text.substr(cut, lastEnd - cut)) > 1) return;
  }
}
}  // namespace

bool NoLineStart(char16_t c) { return kNoStart.find(c) != std::u16string_view::npos; }
bool NoLineEnd(char16_t c) { return kNoEnd.find(c) != std::u16string_view::npos; }

bool BreaksAround(char16_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) ||
         (c >= 0x3000 && c <= 0x303F);
}

// Small kana may not start a line either, but they count as characters here, hence the excluded
// range: "た。」" gives 1, "だっ" gives 2.
size_t CountBeforeClosingMarks(std::u16string_view line) {
  size_t n = line.size();
  while (n > 0 && (NoLineStart(line[n - 1]) && !(line[n - 1] >= u'ぁ' && line[n - 1] <= u'ヶ'))) --n;
  return n;
}

std::vector<TextLine> BreakLines(std::u16string_view text, int width, const MeasureWidth& measure, bool wordsOnly) {
  std::vector<TextLine> out;
  size_t start = 0;
  bool any = false;
  while (start <= text.size()) {
    size_t end = start;
    while (end < text.size() && !IsBreak(text[end])) ++end;
    if (end == start) {
      // Empty text still yields one empty line, and "a\n\nb" yields three lines, the middle one
      // empty.
      if (end < text.size() || !any) out.push_back({start, 0, false});
    } else {
      BreakParagraph(text.substr(start, end - start), start, width, measure, wordsOnly, out);
    }
    any = true;
    if (end >= text.size()) break;
    // CR followed by LF is one break; taken singly they would add an empty line.
    start = end + ((text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1);
    // A break that ends the text opens no further line, so "a\n" is one line.
    if (start >= text.size()) break;
  }
  return out;
}

}  // namespace vexa
