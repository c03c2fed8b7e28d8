// The ready page's summary: which rows and values follow from the settings the wizard left.

#include <gtest/gtest.h>

#include "installer/logic/FolderSpace.h"
#include "installer/logic/ReadySummary.h"

using namespace installer;
using namespace setup;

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

// The Settings page's room rows: what is needed always, the drive's free space only where a drive
// answered; needed rounds up and free rounds down, so neither flatters the drive.
TEST(FolderSpace, RowsNameTheDriveAndRoundAgainstTheDrive) {
  const auto text = [](std::u16string_view key) -> std::u16string {
    if (key == u"settings_space_free") return u"Free (%s):";
    return Key(key);
  };
  constexpr uint64_t kMB = 1024 * 1024;
  struct Case {
    TDriveSpace space;
    std::vector<std::u16string> rows;
  };
  const Case cases[] = {
      {{12 * kMB + 1, true, 20 * kMB - 1, u"T:\\"}, {u"[ready_space]=13 MB", u"Free (T:):=19 MB"}},
      {{12 * kMB, true, 0, u"C:\\"}, {u"[ready_space]=12 MB", u"Free (C:):=0 MB"}},
      {{12 * kMB, true, 5 * kMB, u"\\\\srv\\share\\"}, {u"[ready_space]=12 MB", u"Free (\\\\srv\\share):=5 MB"}},
      // A path on no drive: no free figure.
      {{12 * kMB, false, 0, u""}, {u"[ready_space]=12 MB"}},
  };
  for (const Case& c : cases) {
    std::vector<std::u16string> rows;
    for (const TReadyRow& row : FolderSpaceRows(c.space, text)) rows.push_back(row.label + u"=" + row.value);
    EXPECT_EQ(rows, c.rows);
  }
}
