#include "uninstaller/logic/UninstallFlow.h"

namespace uninstaller {

TNextPage NextPage(uint8_t page, const std::function<bool()>& appIsRunning) {
  switch (page) {
    case PageWelcome:
      return {PageUninstall, false};
    case PageProcesses:
      return {appIsRunning() ? PageNone : PageUninstall, false};
    case PageSuccess:
    case PageError:
      return {PageNone, true};
    default:
      return {static_cast<uint8_t>(page + 1), false};
  }
}

uint8_t PageToShow(uint8_t page, const std::vector<std::u16string>& runningNames) {
  if (page == PageUninstall && !runningNames.empty()) return PageProcesses;
  return page;
}

TUninstallButtons ButtonsForPage(uint8_t page) {
  TUninstallButtons b;
  b.language = page == PageWelcome;
  b.next = page != PageUninstall;
  b.cancel = page == PageWelcome || page == PageProcesses;
  if (page == PageSuccess || page == PageError) {
    b.nextCaptionKey = u"btn_close";
  } else if (page == PageWelcome) {
    b.nextCaptionKey = u"btn_uninstall";
  } else {
    b.nextCaptionKey = u"btn_next";
  }
  return b;
}

uint8_t ResultPage(const std::u16string& uninstallError) {
  return uninstallError.empty() ? PageSuccess : PageError;
}

namespace {

// label, then the first few paths one per line, "…" for the rest.
std::u16string FirstFew(std::u16string_view label, const std::vector<std::u16string>& paths) {
  constexpr size_t kShown = 3;
  if (paths.empty()) return {};
  std::u16string text(label);
  for (size_t i = 0; i < paths.size() && i < kShown; ++i) text += u"\r\n" + paths[i];
  if (paths.size() > kShown) text += u"\r\n\u2026";
  return text;
}

}  // namespace

std::u16string LeftoverText(const std::vector<TLeftover>& left, std::u16string_view notOursLabel,
                            std::u16string_view leftLabel) {
  std::vector<std::u16string> paths;
  for (const TLeftover& l : left) {
    if (l.notOurs) return std::u16string(notOursLabel) + u"\r\n" + l.path;
    paths.push_back(l.path);
  }
  return FirstFew(leftLabel, paths);
}

std::u16string KeptText(const std::vector<std::u16string>& kept, std::u16string_view label) {
  return FirstFew(label, kept);
}

}  // namespace uninstaller
