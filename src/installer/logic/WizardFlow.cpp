#include "installer/logic/WizardFlow.h"

#include "installer/logic/StartSwitches.h"
#include "localization/AppLocalizationsGlobal.h"
#include "localization/SwitchName.h"
#include "setup/logic/InstallPath.h"
#include "system/CommandLine.h"
#include "system/Files.h"
#include "system/Text.h"

namespace installer {
namespace {

constexpr std::u16string_view kDialogs = u"DIALOGS";

std::u16string Dialogs(std::u16string_view key) { return tvr::languages::Translate(key, kDialogs); }

}  // namespace

bool PageShown(uint8_t page, const TAppInfo& app, bool hasAdditionalOptions) {
  if (page == PageLicense) return app.HasEULA;
  if (page == PageSettings) return app.AllowCustomPath || hasAdditionalOptions || app.AllowCreateShortcut;
  return true;
}

uint8_t NextPage(uint8_t page, TWizardContext& c) {
  switch (page) {
    case PageInstallPick:
      if (c.app.InstallPick == TInstallPick::AllUser && !c.isAdmin) {
        c.host.RestartElevated();
        return PageNone;
      }
      if (c.app.InstallPick != TInstallPick::Unset) {
        if (c.app.InstallPath.empty()) c.app.FetchInstallPath();
        return PageWelcome;
      }
      c.host.ShowMessage(Dialogs(u"installtype_title"), Dialogs(u"installtype_text"), TMessageButtons::OK);
      return PageNone;
    case PageWelcome:
    case PageProcesses: {
      const std::vector<std::u16string> running = c.host.RunningProcesses();
      if (running.empty()) return c.host.RepairChosen() ? PageReady : PageLicense;
      c.host.ShowProcessNames(running);
      return page == PageWelcome ? PageProcesses : PageNone;
    }
    case PageLicense:
      if (c.host.LicenceAgreed() || !c.app.HasEULA) return PageSettings;
      c.host.ShowMessage(Dialogs(u"licenseagree_title"), Dialogs(u"licenseagree_text"), TMessageButtons::OK);
      return PageNone;
    case PageSettings:
      // Leaving the page checks the folder (SaveSettingsPage): an existing one is refused or
      // taken, never asked about.
      return PageReady;
    case PageReady:
      return PageInstalling;
    case PageSuccess:
    case PageError:
      c.finishAction = TFinishAction::Exit;
      c.host.RunFinishAction();
      return PageNone;
    default:
      return static_cast<uint8_t>(page + 1);
  }
}

uint8_t PreviousPage(uint8_t page) {
  if (page == PageNone || page == PageWelcome) return PageNone;
  // The processes page is never reached backwards.
  if (page == PageLicense) return PageWelcome;
  return static_cast<uint8_t>(page - 1);
}

// Hidden pages still run their own NextPage step, with its questions. With nothing running, no
// EULA and Settings shown, page 2 gives 4, which is hidden, and 4 gives 5.
uint8_t WalkForward(uint8_t current, TWizardContext& c) {
  uint8_t p = current;
  do {
    p = NextPage(p, c);
  } while (p != PageNone && !PageShown(p, c.app, c.hasAdditionalOptions));
  return p;
}

// With Settings and licence both hidden, the walk from ready is 6, 5, 4, 2 and stops at welcome,
// which is always shown.
uint8_t WalkBackward(uint8_t current, TWizardContext& c) {
  uint8_t p = current;
  do {
    p = PreviousPage(p);
  } while (p != PageNone && !PageShown(p, c.app, c.hasAdditionalOptions));
  return p;
}

std::u16string CheckInstallPath(const std::u16string& pathText, bool isAdmin, const std::u16string& programFiles,
                                const std::u16string& systemRoot, TWizardHost& host, size_t longestFile,
                                std::u16string* normalPath) {
  // What Windows would make of the text is decided first, before anything is created.
  const setup::TInstallPath normal = setup::NormalizeInstallPath(pathText, longestFile);
  if (!normal.ok()) return std::u16string(setup::PathProblemKey(normal.problem));
  const std::u16string path = normal.path;
  const std::u16string parent = tvr::ExtractFileDir(tvr::ExcludeTrailingPathDelimiter(path));
  // A drive root has no folder above it to create: invalid.
  if (parent.empty()) return u"cantinstall_txt_invalid";
  if (!host.DirectoryExists(parent)) {
    if (!host.CreateFolders(parent) || !host.DirectoryExists(parent)) return u"cantinstall_txt_invalid";
  }
  const std::u16string lowered = tvr::LowerAscii(path);
  // An empty expansion would be found in every path; it names no folder to protect.
  if (!programFiles.empty() && !isAdmin && lowered.find(tvr::LowerAscii(programFiles)) != std::u16string::npos) {
    return u"cantinstall_txt_adminrequired";
  }
  if (!systemRoot.empty() && lowered.find(tvr::LowerAscii(systemRoot)) != std::u16string::npos) {
    return u"cantinstall_txt_windowswillnotlikethat";
  }
  if (!host.WhyRefused(path).empty()) return u"cantinstall_txt_systemfolder";
  // Installing empties the folder first: only an empty one or our own installation.
  if (host.FolderHolds(path) == setup::TFolderHolds::SomethingElse) return u"cantinstall_txt_otherfiles";
  if (!host.RoomFor(path)) return u"cantinstall_txt_nospace";
  if (normalPath) *normalPath = path;
  return {};
}

// The check boxes are saved even when the path is refused. InstallPath changes only on acceptance,
// and then takes the normal form, not the text as typed.
std::u16string SaveSettingsPage(TWizardContext& c) {
  c.app.CreateDesktop = c.host.DesktopChecked();
  c.app.CreateStartMenu = c.host.StartMenuChecked();
  std::u16string path;
  const std::u16string refusal =
      CheckInstallPath(c.host.PathText(), c.isAdmin, c.programFiles, c.systemRoot, c.host, c.longestFile, &path);
  if (!refusal.empty()) {
    c.host.ShowMessage(Dialogs(u"cantinstall_title"), Dialogs(refusal), TMessageButtons::OK);
    return refusal;
  }
  c.app.InstallPath = path;
  return {};
}

TPageButtons ButtonsForPage(uint8_t page) {
  TPageButtons b;
  b.language = page == PageInstallPick || page == PageWelcome;
  b.previous = page >= PageProcesses && page <= PageReady;
  b.next = page != PageInstalling;
  b.cancel = page >= PageInstallPick && page <= PageReady;
  if (page == PageSuccess || page == PageError) {
    b.nextCaptionKey = u"btn_close";
  } else if (page == PageReady) {
    b.nextCaptionKey = u"btn_install";
  } else {
    b.nextCaptionKey = u"btn_next";
  }
  return b;
}

bool NextAllowed(uint8_t page, bool licenceAgreed, bool hasEula) {
  return page != PageLicense || !hasEula || licenceAgreed;
}

uint8_t ResultPage(const std::u16string& installError) { return installError.empty() ? PageSuccess : PageError; }

std::u16string LanguageRestartSwitches(std::u16string_view code, const TAppInfo& app, bool isAdmin,
                                       bool folderChosen) {
  std::u16string switches = setup::SwitchArgument(tvr::languages::kLanguageSwitch) + u" " + std::u16string(code);
  if (app.InstallPick == TInstallPick::User) switches += u" " + setup::SwitchArgument(kUserSwitch);
  if (app.InstallPick == TInstallPick::AllUser && isAdmin)
    switches += u" " + setup::SwitchArgument(setup::kAllUserSwitch);
  if (folderChosen && !app.InstallPath.empty())
    switches += u" " + setup::SwitchArgument(kInstallPathSwitch) + u" " + tvr::QuoteArgument(app.InstallPath);
  return switches;
}

}  // namespace installer
