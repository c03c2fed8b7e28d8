#include "installer/logic/ReadySummary.h"

#include "setup/logic/InstallerShared.h"
#include "system/Text.h"

namespace installer {

TReadyFacts ReadyFactsOf(const TAppInfo& app, uint64_t neededBytes) {
  TReadyFacts facts;
  facts.folder = app.InstallPath;
  facts.pick = app.InstallPick;
  facts.desktop = app.AllowCreateShortcut && app.CreateDesktop;
  facts.startMenu = (app.AllowCreateShortcut && app.CreateStartMenu) || app.HasAppModelID();
  facts.neededBytes = neededBytes;
  return facts;
}

std::u16string WholeMegabytes(uint64_t bytes) {
  constexpr uint64_t kMB = 1024 * 1024;
  return tvr::IntToText(static_cast<long long>(bytes / kMB + (bytes % kMB != 0 ? 1 : 0)));
}

std::vector<TReadyRow> ReadySummaryRows(const TReadyFacts& facts,
                                        const std::function<std::u16string(std::u16string_view key)>& text) {
  std::vector<TReadyRow> rows;
  rows.push_back({text(u"ready_folder"), facts.folder});
  if (facts.pick != TInstallPick::Unset) {
    rows.push_back({text(u"ready_for"), text(facts.pick == TInstallPick::User ? u"ready_thisuser" : u"ready_allusers")});
  }
  const char16_t* shortcuts = facts.desktop && facts.startMenu ? u"ready_desktop_startmenu"
                              : facts.desktop                  ? u"ready_desktop"
                              : facts.startMenu                ? u"ready_startmenu"
                                                               : u"ready_noshortcuts";
  rows.push_back({text(u"ready_shortcuts"), text(shortcuts)});
  rows.push_back({text(u"ready_space"), setup::FormatOne(text(u"ready_megabytes"), WholeMegabytes(facts.neededBytes))});
  return rows;
}

}  // namespace installer
