#include <gtest/gtest.h>

#include "system/Text.h"
#include "ui/logic/MiddleEllipsis.h"

using vexa::MiddleEllipsis;

// Widths in characters: a box of n characters.
TEST(MiddleEllipsis, KeepsTheDriveAndTheFolderItNames) {
  const std::u16string path = u"C:\\Users\\ann\\AppData\\Local\\Programs\\Pelinor Desktop\\";
  struct Case {
    size_t width;
    std::u16string shown;
  };
  const Case cases[] = {
      {path.size(), path},
      {200, path},
      // Whole folders of the end first (they name the folder), then of the start.
      {path.size() - 1, u"C:\\\u2026\\ann\\AppData\\Local\\Programs\\Pelinor Desktop\\"},
      {36, u"C:\\\u2026\\Local\\Programs\\Pelinor Desktop\\"},
      {30, u"C:\\\u2026\\Programs\\Pelinor Desktop\\"},
      {27, u"C:\\Users\\\u2026\\Pelinor Desktop\\"},
      {22, u"C:\\\u2026\\Pelinor Desktop\\"},
      // The last folder does not fit beside the root: the end as far as it goes.
      {12, u"\u2026or Desktop\\"},
      {1, u"\u2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::u16string shown = MiddleEllipsis(path, [&](std::u16string_view t) { return t.size() <= c.width; });
    EXPECT_EQ(shown, c.shown) << tvr::Utf16ToUtf8(shown);
    EXPECT_LE(shown.size(), std::max<size_t>(c.width, 1));
  }
}

TEST(MiddleEllipsis, TextWithoutFoldersKeepsItsEnd) {
  const auto fits = [](std::u16string_view t) { return t.size() <= 5; };
  EXPECT_EQ(MiddleEllipsis(u"Pelinor", fits), u"\u2026inor");
  EXPECT_EQ(MiddleEllipsis(u"C:\\Pelinor Desktop", fits), u"\u2026ktop");
  EXPECT_EQ(MiddleEllipsis(u"", fits), u"");
}
