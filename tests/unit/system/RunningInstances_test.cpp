/*
 * Checks the search for processes by name in a snapshot of the process list. The snapshot comes
 * from a callback, which lets the tests fix its contents and count how often it is taken. Names
 * match exactly, including case, and an empty name matches nothing.
 */
#include <gtest/gtest.h>

#include "system/RunningInstances.h"

namespace {

tvr::TProcess Entry(const char16_t* name, tvr::TProcessID pid) {
  tvr::TProcess p;
  p.Module = name;
  p.PID = pid;
  return p;
}

// A fixed snapshot that counts how often it was taken.
struct FakeSystem {
  tvr::TProcessList processes;
  int snapshots = 0;
  // The callback refers to this object, so the object must outlive it; the count adds up over all
  // callbacks made from it.
  tvr::ProcessSnapshot Source() {
    return [this] {
      ++snapshots;
      return processes;
    };
  }
};

TEST(FindProcessByName, ExactNameFirstInSnapshotOrder) {
  FakeSystem system{{Entry(u"explorer.exe", 10), Entry(u"pelinordesktop.exe", 20), Entry(u"PelinorDesktop.exe", 30),
                     Entry(u"PelinorDesktop.exe", 25)}};
  struct Case {
    const char16_t* name;
    bool found;
    tvr::TProcessID id;
  };
  const Case cases[] = {
      {u"PelinorDesktop.exe", true, 30},  // first of two, not the lowest id
      {u"pelinordesktop.exe", true, 20},
      {u"PELINORDESKTOP.EXE", false, 0},
      {u"PelinorDesktop", false, 0},
      {u"", false, 0},
  };
  for (const Case& c : cases) {
    // 777 belongs to no entry, which shows whether a failed search wrote to the id.
    tvr::TProcessID id = 777;
    EXPECT_EQ(tvr::FindProcessByName(c.name, id, system.Source()), c.found) << testing::PrintToString(c.name);
    EXPECT_EQ(id, c.found ? c.id : 777u) << "id is left alone when nothing is found";
  }
}

TEST(GetRunningAppProcesses, WatchedOrderEachNameOnceOneSnapshotPerName) {
  FakeSystem system{{Entry(u"b.exe", 1), Entry(u"a.exe", 2), Entry(u"a.exe", 3)}};
  // The result follows this list and not the snapshot, where b.exe comes first. "A.EXE" finds
  // nothing, because the case differs.
  const std::vector<std::u16string> watched = {u"a.exe", u"missing.exe", u"b.exe", u"A.EXE"};
  EXPECT_EQ(tvr::GetRunningAppProcesses(watched, system.Source()), (std::vector<std::u16string>{u"a.exe", u"b.exe"}));
  EXPECT_EQ(system.snapshots, 4);
  EXPECT_TRUE(tvr::AppIsRunning(watched, system.Source()));
  EXPECT_FALSE(tvr::AppIsRunning({u"missing.exe", u""}, system.Source()));
  EXPECT_FALSE(tvr::AppIsRunning({}, system.Source()));
}

TEST(FindAppProcesses, EveryProcessOfAWatchedNameInSnapshotOrder) {
  FakeSystem system{{Entry(u"a.exe", 5), Entry(u"b.exe", 1), Entry(u"A.EXE", 9), Entry(u"a.exe", 3), Entry(u"", 4)}};
  const tvr::TProcessList found = tvr::FindAppProcesses({u"a.exe", u"", u"c.exe"}, system.Source());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].PID, 5u);
  EXPECT_EQ(found[1].PID, 3u);
  // One snapshot serves the whole list of names here, unlike GetRunningAppProcesses, which takes
  // one for each name.
  EXPECT_EQ(system.snapshots, 1);
  EXPECT_TRUE(tvr::FindAppProcesses({}, system.Source()).empty());
}

}  // namespace
