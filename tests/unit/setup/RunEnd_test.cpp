// The one way out: whatever way a run ends, its exit code reaches main, after the clean-ups.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "setup/logic/RunEnd.h"
#include "system/ProcessExit.h"

namespace {

using setup::TExitCode;
using setup::TRunEnd;

TEST(RunToEnd, EveryEndGivesItsCodeAfterTheCleanUps) {
  struct Case {
    const char* name;
    std::function<int()> run;
    int code;
    std::u16string said;  // what the run's failure told, if anything
  };
  const Case cases[] = {
      {.name = "Returns", .run = [] { return 4; }, .code = 4},
      {.name = "EndsBeforeTheWindow", .run = []() -> int { throw TRunEnd(TExitCode::OtherInstaller); }, .code = 5},
      {.name = "EndsWithAnotherProgramsCode", .run = []() -> int { throw TRunEnd(37); }, .code = 37},
      {.name = "FailsUnhandled",
       .run = []() -> int { throw std::runtime_error("no language resource"); },
       .code = 1,
       .said = u"no language resource"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> events;
    int seenByCleanUp = -1;
    tvr::AddFinaliser([&] {
      events.push_back("clean-up");
      seenByCleanUp = tvr::NotedExitCode();
    });
    std::u16string said;
    const int code = setup::RunToEnd(
        [&] {
          events.push_back("run");
          return c.run();
        },
        [&](const std::u16string& message) {
          events.push_back("said");
          said = message;
        });
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(seenByCleanUp, c.code) << "the log's last line names the code the process ends with";
    EXPECT_EQ(said, c.said);
    const std::vector<std::string> expected =
        c.said.empty() ? std::vector<std::string>{"run", "clean-up"} : std::vector<std::string>{"run", "said", "clean-up"};
    EXPECT_EQ(events, expected);
  }
  tvr::NoteExitCode(0);
}

// A run end is no failure: a handler of failures in between lets it through.
TEST(RunToEnd, AFailureHandlerDoesNotTakeTheEndForAFailure) {
  const int code = setup::RunToEnd(
      [] {
        try {
          throw TRunEnd(TExitCode::Restarted);
        } catch (const std::exception&) {
          return 99;
        }
      },
      [](const std::u16string&) { FAIL() << "nothing to tell"; });
  EXPECT_EQ(code, 4);
  tvr::NoteExitCode(0);
}

}  // namespace
