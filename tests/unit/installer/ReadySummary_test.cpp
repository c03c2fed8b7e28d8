// The ready page's summary: which rows and values follow from the settings the wizard left.

#include <gtest/gtest.h>

#include "installer/logic/ReadySummary.h"

using namespace installer;

namespace {

// Every key shows as itself in brackets; a format key keeps its placeholder after it.
std::u16string Key(std::u16string_view key) {
  if (key == u"ready_megabytes") return u"%s MB";
  return u"[" + std::u16string(key) + u"]";
}

std::vector<std::u16string> Values(const TReadyFacts& facts) {
  std::vector<std::u16string> out;
  for (const TReadyRow& row : ReadySummaryRows(facts, Key)) out.push_back(row.label + u"=" + row.value);
  return out;
}

TEST(ReadySummary, RowsFollowKindShortcutsAndSpace) {
  struct Case {
    TInstallPick pick;
    bool desktop, startMenu;
    uint64_t bytes;
    std::vector<std::u16string> rows;
  };
  const std::u16string folder = u"C:\\Users\\ann\\AppData\\Local\\Programs\\Pelinor Desktop\\";
  const std::u16string folderRow = u"[ready_folder]=" + folder;
  const Case cases[] = {
      {TInstallPick::User, true, true, 5 * 1024 * 1024,
       {folderRow, u"[ready_for]=[ready_thisuser]", u"[ready_shortcuts]=[ready_desktop_startmenu]",
        u"[ready_space]=5 MB"}},
      {TInstallPick::AllUser, true, false, 5 * 1024 * 1024 + 1,
       {folderRow, u"[ready_for]=[ready_allusers]", u"[ready_shortcuts]=[ready_desktop]", u"[ready_space]=6 MB"}},
      {TInstallPick::User, false, true, 1,
       {folderRow, u"[ready_for]=[ready_thisuser]", u"[ready_shortcuts]=[ready_startmenu]", u"[ready_space]=1 MB"}},
      // Not chosen yet: no row for whom.
      {TInstallPick::Unset, false, false, 0,
       {folderRow, u"[ready_shortcuts]=[ready_noshortcuts]", u"[ready_space]=0 MB"}},
  };
  for (const Case& c : cases) {
    TReadyFacts facts{folder, c.pick, c.desktop, c.startMenu, c.bytes};
    EXPECT_EQ(Values(facts), c.rows) << static_cast<int>(c.pick) << c.desktop << c.startMenu << c.bytes;
  }
}

// The shortcuts named are the ones the install makes: none when shortcuts are not allowed,
// whatever the boxes say.
TEST(ReadySummary, FactsTakeTheShortcutsTheInstallMakes) {
  TAppInfo app;
  app.InstallPath = u"D:\\Apps\\Pelinor\\";
  app.InstallPick = TInstallPick::AllUser;
  app.CreateDesktop = true;
  app.CreateStartMenu = true;
  app.AllowCreateShortcut = false;
  const TReadyFacts off = ReadyFactsOf(app, 42);
  EXPECT_EQ(off.folder, app.InstallPath);
  EXPECT_EQ(off.pick, TInstallPick::AllUser);
  EXPECT_FALSE(off.desktop);
  EXPECT_EQ(off.startMenu, app.HasAppModelID());
  EXPECT_EQ(off.neededBytes, 42u);
  app.AllowCreateShortcut = true;
  app.CreateStartMenu = false;
  const TReadyFacts desktopOnly = ReadyFactsOf(app, 42);
  EXPECT_TRUE(desktopOnly.desktop);
  EXPECT_EQ(desktopOnly.startMenu, app.HasAppModelID());
}

}  // namespace
