#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "sys_support.h"
#include "system/Processes_win.h"
#include "system/RunningInstances_win.h"

namespace {

using systest::HelperPath;
using systest::Start;
using systest::Started;

bool Listed(tvr::TProcessID pid) {
  const auto list = tvr::GetProcessList();
  return std::any_of(list.begin(), list.end(), [&](const tvr::TProcess& p) { return p.PID == pid; });
}

TEST(GetProcessList, HoldsTheCurrentProcessWithItsFields) {
  const tvr::TProcessList list = tvr::GetProcessList();
  const auto self = std::find_if(list.begin(), list.end(),
                                 [](const tvr::TProcess& p) { return p.PID == ::GetCurrentProcessId(); });
  ASSERT_NE(self, list.end());
  EXPECT_EQ(tvr::LowerAscii(self->Module), tvr::LowerAscii(tvr::ExtractFileName(tvr::OwnExecutablePath())));
  EXPECT_GE(self->Threads, 1);
  EXPECT_NE(self->ParentPID, self->PID);
}

// Ends the sample application when it is next to the tests, else the helper program.
TEST(TerminateProcessByID, EndsARunningProcessAndFailsForAGoneOne) {
  std::u16string exe = systest::BinFolder() + u"\\PelinorDesktop.exe";
  std::u16string arguments;
  if (!systest::Exists(exe)) {
    exe = HelperPath();
    arguments = u"sleep 60000";
  }
  Started app = Start(exe, arguments);
  ASSERT_TRUE(app.process) << tvr::Utf16ToUtf8(exe);
  ASSERT_TRUE(systest::WaitFor([&] { return Listed(app.pid); }));

  EXPECT_TRUE(tvr::TerminateProcessByID(app.pid, 1));
  EXPECT_EQ(app.Wait(), 1u);
  // Ended, while our handle still keeps its process object (and so its id) alive.
  EXPECT_FALSE(tvr::TerminateProcessByID(app.pid, 2));
  EXPECT_EQ(app.Wait(), 1u);
  app.process.reset();
  EXPECT_TRUE(systest::WaitFor([&] { return !Listed(app.pid); }));
  EXPECT_FALSE(tvr::TerminateProcessByID(app.pid, 1));
}

TEST(OpenProcessByID, OpensALiveProcessOnly) {
  tvr::UniqueHandle self = tvr::OpenProcessByID(::GetCurrentProcessId(), PROCESS_QUERY_LIMITED_INFORMATION);
  EXPECT_TRUE(self);
  EXPECT_FALSE(tvr::OpenProcessByID(0xFFFFFFF0u, PROCESS_QUERY_LIMITED_INFORMATION));
}

TEST(RunningInstances, FirstOfTwoCaseSensitiveNameListedOnce) {
  Started first = Start(HelperPath(), u"sleep 60000");
  Started second = Start(HelperPath(), u"sleep 60000");
  ASSERT_TRUE(first.process && second.process);
  ASSERT_TRUE(systest::WaitFor([&] { return Listed(first.pid) && Listed(second.pid); }));

  // The snapshot's own order decides which one is "first".
  tvr::TProcessID expected = 0;
  for (const tvr::TProcess& p : tvr::GetProcessList()) {
    if (p.PID == first.pid || p.PID == second.pid) {
      expected = p.PID;
      break;
    }
  }
  const std::u16string name = u"sys_helper.exe";
  tvr::TProcessID found = 0;
  ASSERT_TRUE(tvr::FindProcessByName(name, found));
  EXPECT_EQ(found, expected);

  tvr::TProcessID untouched = 4242;
  EXPECT_FALSE(tvr::FindProcessByName(u"SYS_HELPER.EXE", untouched));
  EXPECT_FALSE(tvr::FindProcessByName(u"", untouched));
  EXPECT_EQ(untouched, 4242u);

  EXPECT_EQ(tvr::GetRunningAppProcesses({u"no_such_program.exe", name}), std::vector<std::u16string>{name});
  EXPECT_TRUE(tvr::AppIsRunning({name}));

  // Ending the found one leaves the other: the name is still reported.
  ASSERT_TRUE(tvr::TerminateProcessByID(found, 1));
  (found == first.pid ? first : second).Wait();
  EXPECT_TRUE(tvr::AppIsRunning({name}));
  ASSERT_TRUE(tvr::TerminateProcessByID(found == first.pid ? second.pid : first.pid, 1));
  first.Wait();
  second.Wait();
  EXPECT_TRUE(systest::WaitFor([&] { return !tvr::AppIsRunning({name}); }));
}

}  // namespace

namespace {

bool WindowShown(DWORD pid) {
  struct Search {
    DWORD pid;
    bool found;
  } search{pid, false};
  ::EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        if (owner == s->pid && ::IsWindowVisible(hwnd)) s->found = true;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<std::u16string> Sorted(std::vector<std::u16string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// Every process of the name is asked, not only the first: one that closes on request ends by
// itself; one that ignores the request and one without a window are ended after the wait.
TEST(CloseAppProcesses, AsksEveryProcessThenEndsWhatIsLeft) {
  Started polite = Start(HelperPath(), u"window");
  Started stubborn = Start(HelperPath(), u"window-stubborn");
  Started windowless = Start(HelperPath(), u"sleep 60000");
  ASSERT_TRUE(polite.process && stubborn.process && windowless.process);
  ASSERT_TRUE(systest::WaitFor([&] { return WindowShown(polite.pid) && WindowShown(stubborn.pid); }));

  const auto start = std::chrono::steady_clock::now();
  const tvr::TCloseResult result = tvr::CloseAppProcesses({u"other.exe", u"sys_helper.exe"}, std::chrono::seconds(3));
  const auto took = std::chrono::steady_clock::now() - start;

  EXPECT_EQ(polite.Wait(0), 7u) << "the polite one ended through its own close";
  EXPECT_EQ(stubborn.Wait(0), 1u);
  EXPECT_EQ(windowless.Wait(0), 1u);
  EXPECT_EQ(result.closed, std::vector<std::u16string>{u"sys_helper.exe"});
  EXPECT_EQ(Sorted(result.ended), (std::vector<std::u16string>{u"sys_helper.exe", u"sys_helper.exe"}));
  EXPECT_TRUE(result.left.empty());
  EXPECT_TRUE(result.AllGone());
  EXPECT_GE(took, std::chrono::milliseconds(2900)) << "the stubborn ones get the whole wait";
  EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(CloseAppProcesses, ReturnsAsSoonAsAllHaveClosed) {
  Started first = Start(HelperPath(), u"window");
  Started second = Start(HelperPath(), u"window");
  ASSERT_TRUE(first.process && second.process);
  ASSERT_TRUE(systest::WaitFor([&] { return WindowShown(first.pid) && WindowShown(second.pid); }));

  const auto start = std::chrono::steady_clock::now();
  const tvr::TCloseResult result = tvr::CloseAppProcesses({u"sys_helper.exe"});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "no wait for the full timeout";
  EXPECT_EQ(first.Wait(0), 7u);
  EXPECT_EQ(second.Wait(0), 7u);
  EXPECT_EQ(result.closed.size(), 2u);
  EXPECT_TRUE(result.ended.empty());
  // Nothing of the name runs any more: nothing to do, nothing reported.
  const tvr::TCloseResult again = tvr::CloseAppProcesses({u"sys_helper.exe"}, std::chrono::seconds(1));
  EXPECT_TRUE(again.closed.empty() && again.ended.empty() && again.left.empty());
}

}  // namespace
