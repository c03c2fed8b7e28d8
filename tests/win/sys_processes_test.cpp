#include <gtest/gtest.h>

#include <algorithm>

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
