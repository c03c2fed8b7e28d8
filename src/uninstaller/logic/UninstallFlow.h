#pragma once
// The uninstaller window's page decisions: where Next leads, which page a request really shows,
// and which buttons each page offers. The window (UIFormMain) applies them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "uninstaller/logic/UninstallPages.h"
#include "uninstaller/logic/UninstallPipeline.h"

namespace uninstaller {

inline constexpr int kUninstallStepCount = 4;

struct TNextPage {
  uint8_t page = PageNone;  // PageNone: stay
  bool close = false;       // the result pages' Close: end the window
};

// Where Next leads from page. appIsRunning is asked on the processes page only.
TNextPage NextPage(uint8_t page, const std::function<bool()>& appIsRunning);

// The page shown when page is asked for: the uninstall page gives way to the processes page
// while any of the application's programs run (runningNames holds their names).
uint8_t PageToShow(uint8_t page, const std::vector<std::u16string>& runningNames);

struct TUninstallButtons {
  bool language = false;
  bool next = false;
  // Cancel, and the question before quitting: the pages before the uninstall steps.
  bool cancel = false;
  std::u16string_view nextCaptionKey;  // key on the page "mainui"
};
TUninstallButtons ButtonsForPage(uint8_t page);

// The result page once the run ended: the error page when a code is stored.
uint8_t ResultPage(const std::u16string& uninstallError);

// What the error page says stayed: a recorded folder that does not hold this application under
// notOursLabel, otherwise the files and shortcuts left under leftLabel, one per line, the first
// few of them. Empty when nothing stayed.
std::u16string LeftoverText(const std::vector<TLeftover>& left, std::u16string_view notOursLabel,
                            std::u16string_view leftLabel);

// What the result pages say was kept on purpose (not installed by us): under label, one per line,
// the first few. Empty when nothing was.
std::u16string KeptText(const std::vector<std::u16string>& kept, std::u16string_view label);

}  // namespace uninstaller
