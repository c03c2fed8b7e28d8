/*
 * Pins the names held at given positions of two tables, one for user folders with indexes 0 to 30
 * and one for common folders with 0 to 12. An index outside its table gives no value.
 */
#include <gtest/gtest.h>

#include "system/ShellFolders.h"

namespace {

TEST(ShellFolderTables, IndexesInAndOutOfRange) {
  struct Case {
    bool user;
    int index;
    const char16_t* name;  // nullptr: outside the table
  };
  const Case cases[] = {
      {true, -1, nullptr},
      {true, 0, u""},
      {true, 1, u"{1B3EA5DC-B587-4786-B4EF-BD1DC332AEAE}"},
      {true, 14, u"Desktop"},
      {true, 24, u"Programs"},
      {true, 27, u"Start Menu"},
      {true, 30, u"{374DE290-123F-4565-9164-39C4925E467B}"},
      {true, 31, nullptr},
      {true, 255, nullptr},
      {false, -1, nullptr},
      {false, 0, u"{3D644C9B-1FB8-4f30-9B45-F670235F79C0}"},
      {false, 3, u"Common Desktop"},
      {false, 5, u"Common Programs"},
      {false, 12, u"OEM Links"},
      {false, 13, nullptr},
  };
  for (const Case& c : cases) {
    const auto name = c.user ? tvr::UserShellFolderValueName(c.index) : tvr::CommonShellFolderValueName(c.index);
    SCOPED_TRACE((c.user ? "user " : "common ") + std::to_string(c.index));
    // No value and an empty name are different results: user index 0 has a value with empty text,
    // user index 31 has none.
    ASSERT_EQ(name.has_value(), c.name != nullptr);
    if (name) {
      EXPECT_EQ(*name, std::u16string_view(c.name));
    }
  }
}

TEST(ShellFolderTables, EveryEntryBetweenTheEndsHasAName) {
  // The user loop starts at 1 because entry 0 is empty. The bounds must stay inside the tables,
  // since the result is dereferenced directly.
  for (int i = 1; i <= 30; ++i) EXPECT_FALSE(tvr::UserShellFolderValueName(i)->empty()) << i;
  for (int i = 0; i <= 12; ++i) EXPECT_FALSE(tvr::CommonShellFolderValueName(i)->empty()) << i;
}

}  // namespace
