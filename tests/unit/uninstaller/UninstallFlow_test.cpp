// The uninstaller window's page decisions: Next from every page, the processes detour, the
// buttons of each page.

#include <gtest/gtest.h>

#include "setup/logic/ErrorCode.h"
#include "uninstaller/logic/UninstallFlow.h"

using namespace uninstaller;
namespace errors = setup::errors;

namespace {

TEST(UninstallFlow, NextFromEveryPage) {
  struct Case {
    uint8_t page;
    bool running;
    uint8_t to;
    bool close;
    bool asksRunning;
  };
  const Case cases[] = {
      {.page = PageWelcome, .running = false, .to = PageUninstall, .close = false, .asksRunning = false},
      // Welcome leads to the uninstall page even while the application runs: showing it detours.
      {.page = PageWelcome, .running = true, .to = PageUninstall, .close = false, .asksRunning = false},
      {.page = PageProcesses, .running = true, .to = PageNone, .close = false, .asksRunning = true},
      {.page = PageProcesses, .running = false, .to = PageUninstall, .close = false, .asksRunning = true},
      {.page = PageSuccess, .running = false, .to = PageNone, .close = true, .asksRunning = false},
      {.page = PageError, .running = true, .to = PageNone, .close = true, .asksRunning = false},
      {.page = PageUninstall, .running = false, .to = PageSuccess, .close = false, .asksRunning = false},
      {.page = PageNone, .running = false, .to = PageWelcome, .close = false, .asksRunning = false},
  };
  for (const Case& c : cases) {
    int asked = 0;
    const TNextPage next = NextPage(c.page, [&] {
      ++asked;
      return c.running;
    });
    EXPECT_EQ(next.page, c.to) << int(c.page) << " running " << c.running;
    EXPECT_EQ(next.close, c.close) << int(c.page);
    EXPECT_EQ(asked > 0, c.asksRunning) << int(c.page);
  }
}

TEST(UninstallFlow, UninstallPageGivesWayWhileTheApplicationRuns) {
  const std::vector<std::u16string> running{u"PelinorDesktop.exe"};
  EXPECT_EQ(PageToShow(PageUninstall, running), PageProcesses);
  EXPECT_EQ(PageToShow(PageUninstall, {}), PageUninstall);
  // Only the uninstall page is guarded.
  for (uint8_t p : {PageWelcome, PageProcesses, PageSuccess, PageError}) EXPECT_EQ(PageToShow(p, running), p);
}

TEST(UninstallFlow, ButtonsOfEachPage) {
  struct Case {
    uint8_t page;
    bool language, next, cancel;
    std::u16string_view caption;
  };
  const Case cases[] = {
      {.page = PageWelcome, .language = true, .next = true, .cancel = true, .caption = u"btn_uninstall"},
      {.page = PageProcesses, .language = false, .next = true, .cancel = true, .caption = u"btn_next"},
      {.page = PageUninstall, .language = false, .next = false, .cancel = false, .caption = u"btn_next"},
      {.page = PageSuccess, .language = false, .next = true, .cancel = false, .caption = u"btn_close"},
      {.page = PageError, .language = false, .next = true, .cancel = false, .caption = u"btn_close"},
  };
  for (const Case& c : cases) {
    const TUninstallButtons b = ButtonsForPage(c.page);
    EXPECT_EQ(b.language, c.language) << int(c.page);
    EXPECT_EQ(b.next, c.next) << int(c.page);
    EXPECT_EQ(b.cancel, c.cancel) << int(c.page);
    EXPECT_EQ(b.nextCaptionKey, c.caption) << int(c.page);
  }
}

TEST(UninstallFlow, ResultPageFollowsTheErrorCode) {
  EXPECT_EQ(ResultPage(u""), PageSuccess);
  EXPECT_EQ(ResultPage(errors::kDeleteFiles), PageError);
}

}  // namespace
