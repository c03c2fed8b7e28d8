// Reads the built icon font the way GDI does (table directory, the Windows Unicode cmap of
// format 4 and, beyond the BMP, of format 12, loca/glyf) and checks that every glyph the
// windows and dialogs draw is there.
// The font's path comes from the build (tavs_icon_font_test in cmake/IconFont.cmake).

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Keeps the whole font in memory and decodes fields when they are asked for. Offsets passed to the
// readers count from the start of the file, so callers add a field's position to the result of
// Table. Every read passes through At, so a damaged font ends in an exception instead of a read
// outside the buffer.
class TrueType {
 public:
  explicit TrueType(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {
    const uint16_t numTables = U16(4);
    for (uint16_t i = 0; i < numTables; ++i) {
      // Directory records follow the 12-byte header and take 16 bytes each: tag, checksum, offset
      // and length.
      const size_t record = 12 + 16 * size_t{i};
      const std::string tag(reinterpret_cast<const char*>(At(record, 4)), 4);
      const uint32_t offset = U32(record + 8);
      const uint32_t length = U32(record + 12);
      At(offset, length);  // the table must lie inside the file
      tables_[tag] = {offset, length};
    }
  }

  bool Has(const std::string& tag) const { return tables_.count(tag) != 0; }

  // A missing table throws, because an offset of 0 would make callers read the file header as
  // table data.
  uint32_t Table(const std::string& tag) const {
    const auto it = tables_.find(tag);
    if (it == tables_.end()) throw std::runtime_error("no table " + tag);
    return it->second.offset;
  }

  uint16_t U16(size_t at) const {
    const uint8_t* p = At(at, 2);
    // Font fields are big-endian, so the bytes 0x12 0x34 give 0x1234 on any machine.
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
  }
  int16_t S16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) const { return uint32_t{U16(at)} << 16 | U16(at + 2); }

  // Name record text (UTF-16BE) for the Windows platform, Unicode BMP, US English.
  std::optional<std::u16string> WindowsName(uint16_t nameId) const {
    const uint32_t name = Table("name");
    const uint16_t count = U16(name + 2);
    // Text positions in the records count from this storage area, not from the start of the table.
    const uint32_t strings = name + U16(name + 4);
    for (uint16_t i = 0; i < count; ++i) {
      const size_t r = name + 6 + 12 * size_t{i};
      if (U16(r) == 3 && U16(r + 2) == 1 && U16(r + 4) == 0x409 && U16(r + 6) == nameId) {
        const uint16_t length = U16(r + 8);
        const uint32_t offset = strings + U16(r + 10);
        std::u16string text;
        // The length is in bytes, two for each unit; an odd last byte is ignored.
        for (uint16_t k = 0; k + 1 < length; k += 2) text.push_back(static_cast<char16_t>(U16(offset + k)));
        return text;
      }
    }
    return std::nullopt;
  }

  // Format of the (3, 1) cmap subtable and the glyph it maps a BMP code point to.
  uint16_t WindowsCmapFormat() const { return U16(WindowsCmap()); }

  // Segments are sorted by their end code, so the first one that ends at or after the code is the
  // only one that can hold it. If it starts later, the code lies in a gap and gets glyph 0.
  uint16_t GlyphOf(uint16_t code) const {
    const uint32_t sub = WindowsCmap();
    if (U16(sub) != 4) throw std::runtime_error("Windows cmap is not format 4");
    // The field stores twice the number of segments.
    const uint16_t segCount = U16(sub + 6) / 2;
    const uint32_t ends = sub + 14;
    // The extra 2 skips a padding word between the end codes and the start codes.
    const uint32_t starts = ends + 2 * segCount + 2;
    const uint32_t deltas = starts + 2 * segCount;
    const uint32_t ranges = deltas + 2 * segCount;
    for (uint16_t s = 0; s < segCount; ++s) {
      if (code > U16(ends + 2 * s)) continue;
      const uint16_t start = U16(starts + 2 * s);
      if (code < start) return 0;
      const uint16_t rangeOffset = U16(ranges + 2 * s);
      const uint16_t delta = U16(deltas + 2 * s);
      // The sum wraps at 16 bits by design: code 0xE946 with delta 0x16C0 gives 0x10006, which is
      // glyph 6.
      if (rangeOffset == 0) return static_cast<uint16_t>(code + delta);
      // The range offset is in bytes and counts from the position of its own entry, so that
      // position is part of the address.
      const uint16_t glyph = U16(ranges + 2 * s + rangeOffset + 2 * (code - start));
      // Glyph 0 means missing and must stay 0; adding the delta would turn it into some other
      // glyph.
      return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
    }
    return 0;
  }

  // The glyph of any code point through the full-repertoire (3, 10) cmap of format 12.
  uint32_t GlyphOfFull(uint32_t code) const {
    const uint32_t sub = Cmap(3, 10);
    if (U16(sub) != 12) throw std::runtime_error("full-repertoire cmap is not format 12");
    const uint32_t groups = U32(sub + 12);
    for (uint32_t g = 0; g < groups; ++g) {
      // After a 16-byte header each group takes 12 bytes: first code, last code and the glyph of
      // the first code. Later codes of the group get consecutive glyphs.
      const size_t at = sub + 16 + 12 * size_t{g};
      if (code >= U32(at) && code <= U32(at + 4)) return U32(at + 8) + (code - U32(at));
    }
    return 0;
  }

  struct Outline {
    int16_t contours = 0;
    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  };

  // The glyph's header in glyf; an empty glyph (no data) has no contours.
  Outline OutlineOf(uint16_t glyph) const {
    // This field of the head table tells whether loca holds 32-bit offsets or 16-bit ones.
    const bool longOffsets = S16(Table("head") + 50) == 1;
    const uint32_t loca = Table("loca");
    uint32_t from, to;
    if (longOffsets) {
      from = U32(loca + 4 * size_t{glyph});
      // The table has one entry more than there are glyphs, so the end of the last glyph can be
      // read too.
      to = U32(loca + 4 * (size_t{glyph} + 1));
    } else {
      // Short entries store half the real offset.
      from = 2 * uint32_t{U16(loca + 2 * size_t{glyph})};
      to = 2 * uint32_t{U16(loca + 2 * (size_t{glyph} + 1))};
    }
    Outline o;
    // Without this return an empty glyph would be given the header of the glyph stored after it.
    if (to <= from) return o;
    const uint32_t g = Table("glyf") + from;
    o.contours = S16(g);
    o.xMin = S16(g + 2);
    o.yMin = S16(g + 4);
    o.xMax = S16(g + 6);
    o.yMax = S16(g + 8);
    return o;
  }

 private:
  struct Entry {
    uint32_t offset;
    uint32_t length;
  };

  const uint8_t* At(size_t at, size_t length) const {
    // The length is compared with the bytes that remain, because at + length could overflow and
    // pass.
    if (at > bytes_.size() || length > bytes_.size() - at) throw std::runtime_error("read past the end of the font");
    return bytes_.data() + at;
  }

  uint32_t WindowsCmap() const { return Cmap(3, 1); }

  uint32_t Cmap(uint16_t platform, uint16_t encoding) const {
    const uint32_t cmap = Table("cmap");
    const uint16_t count = U16(cmap + 2);
    for (uint16_t i = 0; i < count; ++i) {
      const size_t r = cmap + 4 + 8 * size_t{i};
      // Subtable offsets count from the start of cmap, so it is added to give a position in the
      // file.
      if (U16(r) == platform && U16(r + 2) == encoding) return cmap + U32(r + 4);
    }
    throw std::runtime_error("no Windows cmap (" + std::to_string(platform) + ", " + std::to_string(encoding) + ")");
  }

  std::vector<uint8_t> bytes_;
  std::map<std::string, Entry> tables_;
};

class IconFont : public ::testing::Test {
 protected:
  void SetUp() override {
#ifndef TAVS_ICON_FONT_FILE
    // A skip or a failed assertion in SetUp keeps the test body from running, so the tests can use
    // font_ without checking it.
    GTEST_SKIP() << "the build did not hand this test the icon font (tavs_icon_font_test)";
#else
    std::ifstream in(TAVS_ICON_FONT_FILE, std::ios::binary);
    ASSERT_TRUE(in) << "cannot open " << TAVS_ICON_FONT_FILE;
    font_.emplace(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
#endif
  }

  // Stays empty until SetUp has read the file, as TrueType cannot be built without bytes.
  std::optional<TrueType> font_;
};

TEST_F(IconFont, HasTheTablesGdiNeedsAndTheFamilyTheProgramsAskFor) {
  for (const char* tag : {"OS/2", "cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "name", "post"})
    EXPECT_TRUE(font_->Has(tag)) << tag;
  EXPECT_EQ(font_->WindowsName(1), u"Segoe Fluent Icons");
  EXPECT_EQ(font_->WindowsName(2), u"Regular");
  EXPECT_EQ(font_->WindowsCmapFormat(), 4);
}

TEST_F(IconFont, DrawsEveryGlyphTheWindowsUseInsideTheVisibleBox) {
  struct Use {
    char32_t code;
    const char* where;
  };
  const Use uses[] = {
      {u'\uE946', "wizard: about this package"},
      {u'\uF2B7', "wizard, uninstaller: language button"},
      {u'\uE97C', "wizard: install type page"},
      {u'\uE977', "wizard: install type buttons"},
      {u'\uF259', "processes page"},
      {u'\uEA39', "error page, terminate button"},
      {u'\uE8A6', "licence page"},
      {u'\uEA3A', "ready and success pages (ring)"},
      {u'\uE73E', "ready and success pages (check), copied state"},
      {u'\uE118', "installing page"},
      {u'\uE102', "open the application"},
      {u'\uE107', "delete temporary files, uninstalling page"},
      {u'\uE16F', "package sheet: copy"},
      {u'\uE10A', "package sheet: close"},
      {u'\uF0E3', "package sheet: header"},
      {u'\uE8C8', "error dialog: copy"},
      {u'\uECE4', "error dialog: halt"},
      {u'\uE101', "uninstaller: next"},
      {u'\uE8B7', "wizard: browse for the install folder"},
      {U'\U0001F882', "package sheet: section marker (beyond the BMP)"},
  };
  const uint16_t upem = font_->U16(font_->Table("head") + 18);
  const int winAscent = font_->U16(font_->Table("OS/2") + 74);
  // The descent is stored as a positive distance below the baseline, so it is negated as the lower
  // limit for yMin.
  const int winDescent = font_->U16(font_->Table("OS/2") + 76);
  for (const Use& use : uses) {
    SCOPED_TRACE(use.where);
    // Format 4 knows only 16-bit codes. Cutting U+1F882 down to 16 bits would look up U+F882
    // instead.
    const uint32_t glyph = use.code <= 0xFFFF ? font_->GlyphOf(static_cast<uint16_t>(use.code))
                                              : font_->GlyphOfFull(static_cast<uint32_t>(use.code));
    ASSERT_NE(glyph, 0) << "not mapped";
    const TrueType::Outline o = font_->OutlineOf(static_cast<uint16_t>(glyph));
    EXPECT_GT(o.contours, 0) << "no outline";
    // GDI clips at usWinAscent/usWinDescent; the advance box is the em square.
    EXPECT_GE(o.xMin, 0);
    EXPECT_LE(o.xMax, upem);
    EXPECT_GE(o.yMin, -winDescent);
    EXPECT_LE(o.yMax, winAscent);
  }
}

// U+E947 lies right after the mapped U+E946 and catches a segment that runs too far. U+FFFF falls
// into the closing segment of a format 4 table and must still give glyph 0.
TEST_F(IconFont, LeavesCodePointsItDoesNotDrawUnmapped) {
  // Guards the lookup above: a cmap that maps everything would pass it.
  for (char16_t code : {u'\uE000', u'A', u'\uE947', u'\uFFFF'}) EXPECT_EQ(font_->GlyphOf(static_cast<uint16_t>(code)), 0);
}

}  // namespace
