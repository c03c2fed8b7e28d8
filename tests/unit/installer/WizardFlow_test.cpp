// The installer wizard's page flow, Settings checks and existing-folder question, over a fake
// window and file system.

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

#include "installer/logic/WizardFlow.h"
#include "localization/AppLocalizationsGlobal.h"
#include "setup/logic/ErrorCode.h"
#include "system/Text.h"

using namespace installer;
namespace errors = setup::errors;
using namespace setup;

namespace {

struct Message {
  std::u16string title, text;
  TMessageButtons buttons;
};

class FakeHost : public TWizardHost {
 public:
  std::vector<Message> messages;
  std::deque<int> answers;  // dialog results, in order; OK (1) when none is left
  int restarts = 0;
  int finishActions = 0;
  std::deque<std::vector<std::u16string>> running;  // one entry per check; none left: nothing runs
  std::vector<std::u16string> shownNames;
  bool agreed = false;
  bool repair = false;
  std::u16string path;
  bool desktop = true, startMenu = false;
  std::set<std::u16string> folders;       // existing folders, lower case
  std::set<std::u16string> uncreatable;   // CreateFolders fails for these
  std::vector<std::u16string> created;

  int ShowMessage(const std::u16string& title, const std::u16string& text, TMessageButtons buttons) override {
    messages.push_back({title, text, buttons});
    if (answers.empty()) return 1;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  void RestartElevated() override { ++restarts; }
  std::vector<std::u16string> RunningProcesses() override {
    if (running.empty()) return {};
    auto r = running.front();
    running.pop_front();
    return r;
  }
  void ShowProcessNames(const std::vector<std::u16string>& names) override { shownNames = names; }
  bool LicenceAgreed() override { return agreed; }
  bool RepairChosen() override { return repair; }
  std::u16string PathText() override { return path; }
  void SetPathText(const std::u16string& text) override { path = text; }
  bool DesktopChecked() override { return desktop; }
  bool StartMenuChecked() override { return startMenu; }
  bool DirectoryExists(const std::u16string& folder) override { return folders.count(Lower(folder)) > 0; }
  bool CreateFolders(const std::u16string& folder) override {
    created.push_back(folder);
    if (uncreatable.count(Lower(folder))) return false;
    folders.insert(Lower(folder));
    return true;
  }
  void RunFinishAction() override { ++finishActions; }
  std::u16string WhyRefused(const std::u16string& folder) override {
    return refused.count(Lower(folder)) ? u"a folder of the user's" : u"";
  }
  TFolderHolds FolderHolds(const std::u16string& folder) override {
    const auto it = holds.find(Lower(folder));
    return it == holds.end() ? TFolderHolds::Nothing : it->second;
  }
  bool RoomFor(const std::u16string& folder) override { return full.count(Lower(folder)) == 0; }

  std::set<std::u16string> refused;              // lower case, with the trailing separator
  std::map<std::u16string, TFolderHolds> holds;  // lower case, with the trailing separator
  std::set<std::u16string> full;                 // no room there; lower case, with the separator

  static std::u16string Lower(std::u16string s) {
    for (auto& c : s)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return s;
  }
};

class WizardFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Texts come back as their references, so the tests can name the keys.
    tvr::languages::GlobalLanguageManager.reset();
    app.HasEULA = true;
    app.AllowCustomPath = true;
    app.AllowCreateShortcut = true;
    app.InstallPathAll = u"C:\\Program Files\\Tavrin Software\\Pelinor Desktop\\";
    app.InstallPathUser = u"C:\\Users\\ann\\AppData\\Local\\Tavrin Software\\Pelinor Desktop\\";
  }
  TWizardContext Context() {
    return TWizardContext{app, isAdmin, previousExists, additional, finishAction,
                          u"C:\\Program Files", u"C:\\windows", host};
  }

  TAppInfo app;
  bool isAdmin = false;
  bool previousExists = false;
  bool additional = false;
  TFinishAction finishAction = TFinishAction::Stay;
  FakeHost host;
};

TEST_F(WizardFlow, PageShownFollowsLicenceAndSettingsGroups) {
  struct Case {
    bool eula, customPath, shortcuts, options;
    bool licenceShown, settingsShown;
  };
  const Case cases[] = {
      {.eula = true, .customPath = true, .shortcuts = true, .options = false, .licenceShown = true,
       .settingsShown = true},
      {.eula = false, .customPath = true, .shortcuts = true, .options = false, .licenceShown = false,
       .settingsShown = true},
      {.eula = true, .customPath = false, .shortcuts = false, .options = false, .licenceShown = true,
       .settingsShown = false},
      {.eula = true, .customPath = false, .shortcuts = false, .options = true, .licenceShown = true,
       .settingsShown = true},
      {.eula = true, .customPath = false, .shortcuts = true, .options = false, .licenceShown = true,
       .settingsShown = true},
      {.eula = true, .customPath = true, .shortcuts = false, .options = false, .licenceShown = true,
       .settingsShown = true},
  };
  for (const Case& c : cases) {
    app.HasEULA = c.eula;
    app.AllowCustomPath = c.customPath;
    app.AllowCreateShortcut = c.shortcuts;
    EXPECT_EQ(PageShown(PageLicense, app, c.options), c.licenceShown);
    EXPECT_EQ(PageShown(PageSettings, app, c.options), c.settingsShown);
    for (uint8_t p : {0, 1, 2, 3, 6, 7, 8, 9}) EXPECT_TRUE(PageShown(p, app, c.options)) << int(p);
  }
}

TEST_F(WizardFlow, PreviousPageNeverLeadsToProcessesOrInstallType) {
  const std::pair<uint8_t, uint8_t> table[] = {{0, 0}, {1, 0}, {2, 0}, {3, 2}, {4, 2}, {5, 4},
                                               {6, 5}, {7, 6}, {8, 7}, {9, 8}};
  for (auto [from, to] : table) EXPECT_EQ(PreviousPage(from), to) << int(from);
}

TEST_F(WizardFlow, InstallTypePage) {
  struct Case {
    TInstallPick pick;
    bool admin;
    uint8_t result;
    int restarts, messages;
    std::u16string path;  // InstallPath afterwards
  };
  const Case cases[] = {
      {.pick = TInstallPick::Unset, .admin = false, .result = 0, .restarts = 0, .messages = 1, .path = u""},
      {.pick = TInstallPick::Unset, .admin = true, .result = 0, .restarts = 0, .messages = 1, .path = u""},
      {.pick = TInstallPick::AllUser, .admin = false, .result = 0, .restarts = 1, .messages = 0, .path = u""},
      {.pick = TInstallPick::AllUser, .admin = true, .result = 2, .restarts = 0, .messages = 0,
       .path = u"C:\\Program Files\\Tavrin Software\\Pelinor Desktop\\"},
      {.pick = TInstallPick::User, .admin = false, .result = 2, .restarts = 0, .messages = 0,
       .path = u"C:\\Users\\ann\\AppData\\Local\\Tavrin Software\\Pelinor Desktop\\"},
  };
  for (const Case& c : cases) {
    app.InstallPick = c.pick;
    app.InstallPath.clear();
    isAdmin = c.admin;
    host = FakeHost{};
    auto ctx = Context();
    EXPECT_EQ(NextPage(PageInstallPick, ctx), c.result);
    EXPECT_EQ(host.restarts, c.restarts);
    ASSERT_EQ(static_cast<int>(host.messages.size()), c.messages);
    if (c.messages) {
      EXPECT_EQ(host.messages[0].title, u"[[DIALOGS@installtype_title]]");
      EXPECT_EQ(host.messages[0].text, u"[[DIALOGS@installtype_text]]");
      EXPECT_EQ(host.messages[0].buttons, TMessageButtons::OK);
    }
    EXPECT_EQ(app.InstallPath, c.path);
  }
  // A path already set (by --installpath) is kept.
  app.InstallPick = TInstallPick::User;
  app.InstallPath = u"D:\\Apps\\Peli\\";
  auto ctx = Context();
  EXPECT_EQ(NextPage(PageInstallPick, ctx), 2);
  EXPECT_EQ(app.InstallPath, u"D:\\Apps\\Peli\\");
}

TEST_F(WizardFlow, WelcomeAndProcessesPages) {
  // Nothing runs: straight to the licence.
  auto ctx = Context();
  EXPECT_EQ(NextPage(PageWelcome, ctx), PageLicense);
  EXPECT_TRUE(host.shownNames.empty());

  // Running: page 3 with the names; Next there stays (refilled) until none runs.
  host.running = {{u"PelinorDesktop.exe", u"PelinorDesktop.exe"}, {u"PelinorDesktop.exe"}, {}};
  EXPECT_EQ(WalkForward(PageWelcome, ctx), PageProcesses);
  EXPECT_EQ(host.shownNames.size(), 2u);
  EXPECT_EQ(WalkForward(PageProcesses, ctx), PageNone);
  EXPECT_EQ(host.shownNames, std::vector<std::u16string>{u"PelinorDesktop.exe"});
  EXPECT_EQ(WalkForward(PageProcesses, ctx), PageLicense);
}

TEST_F(WizardFlow, RepairGoesFromWelcomeToReadyOnceNothingRuns) {
  host.repair = true;
  auto ctx = Context();
  EXPECT_EQ(WalkForward(PageWelcome, ctx), PageReady);
  // A running copy is waited for first, as for any install.
  host.running = {{u"PelinorDesktop.exe"}, {}};
  EXPECT_EQ(WalkForward(PageWelcome, ctx), PageProcesses);
  EXPECT_EQ(WalkForward(PageProcesses, ctx), PageReady);
}

TEST_F(WizardFlow, LicencePage) {
  struct Case {
    bool eula, agreed;
    uint8_t result;
    bool refused;
  };
  const Case cases[] = {{true, true, 5, false}, {true, false, 0, true}, {false, false, 5, false}};
  for (const Case& c : cases) {
    host = FakeHost{};
    app.HasEULA = c.eula;
    host.agreed = c.agreed;
    auto ctx = Context();
    EXPECT_EQ(NextPage(PageLicense, ctx), c.result);
    ASSERT_EQ(host.messages.size(), c.refused ? 1u : 0u);
    if (c.refused) {
      EXPECT_EQ(host.messages[0].title, u"[[DIALOGS@licenseagree_title]]");
    }
  }
}

TEST_F(WizardFlow, WithoutLicenceWelcomeGoesToSettingsAndBack) {
  app.HasEULA = false;
  auto ctx = Context();
  EXPECT_EQ(WalkForward(PageWelcome, ctx), PageSettings);
  EXPECT_EQ(WalkBackward(PageSettings, ctx), PageWelcome);
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(WizardFlow, HiddenSettingsPageIsPassedByItsOwnNext) {
  app.AllowCustomPath = false;
  app.AllowCreateShortcut = false;
  host.agreed = true;
  auto ctx = Context();
  EXPECT_EQ(WalkForward(PageLicense, ctx), PageReady);
  EXPECT_EQ(WalkBackward(PageReady, ctx), PageLicense);
}

TEST_F(WizardFlow, LaterPages) {
  auto ctx = Context();
  EXPECT_EQ(NextPage(PageReady, ctx), PageInstalling);
  EXPECT_EQ(NextPage(PageInstalling, ctx), PageSuccess);
  for (uint8_t p : {PageSuccess, PageError}) {
    finishAction = TFinishAction::Stay;
    EXPECT_EQ(NextPage(p, ctx), PageNone);
    EXPECT_EQ(finishAction, TFinishAction::Exit);
  }
  EXPECT_EQ(host.finishActions, 2);
  // Install type picked and page left: Next on page 0 gives 1 (nothing is shown).
  EXPECT_EQ(NextPage(PageNone, ctx), 1);
}

// Next on the Settings page asks nothing, whatever the folder holds: leaving the page checks it
// (SettingsPathChecks), and refuses a folder of other files with one message.
TEST_F(WizardFlow, ExistingFolderAsksNoQuestion) {
  for (const bool previous : {false, true}) {
    host = FakeHost{};
    host.path = u"C:\\Apps\\Target";
    host.folders.insert(u"c:\\apps\\target");
    host.holds[u"c:\\apps\\target\\"] = TFolderHolds::SomethingElse;
    previousExists = previous;
    auto ctx = Context();
    EXPECT_EQ(NextPage(PageSettings, ctx), PageReady);
    EXPECT_EQ(host.path, u"C:\\Apps\\Target");
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(SaveSettingsPage(ctx), u"cantinstall_txt_otherfiles");
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, u"[[DIALOGS@cantinstall_title]]");
    EXPECT_EQ(host.messages[0].text, u"[[DIALOGS@cantinstall_txt_otherfiles]]");
    EXPECT_EQ(host.messages[0].buttons, TMessageButtons::OK);
  }
}

TEST_F(WizardFlow, FormatOneFillsTheFirstPlaceholder) {
  // With a real text format, "%s" becomes the sub-folder name.
  EXPECT_EQ(FormatOne(u"called \"%s\"? Otherwise", u"Pelinor"), u"called \"Pelinor\"? Otherwise");
  EXPECT_EQ(FormatOne(u"Welcome to the %S installer", u"Pelinor"), u"Welcome to the Pelinor installer");
  EXPECT_EQ(FormatOne(u"no format", u"x"), u"no format");
  EXPECT_EQ(FormatOne(u"%s and %s", u"a"), u"a and %s");
}

TEST(TerminateQuestion, NamesTheProductAndWhatRuns) {
  EXPECT_EQ(ProgramsToClose(u"Pelinor Desktop", {u"PelinorDesktop.exe", u"Helper.exe"}),
            u"Pelinor Desktop (PelinorDesktop.exe, Helper.exe)");
  EXPECT_EQ(ProgramsToClose(u"Pelinor Desktop", {u"PelinorDesktop.exe"}), u"Pelinor Desktop (PelinorDesktop.exe)");
  EXPECT_EQ(ProgramsToClose(u"Pelinor Desktop", {}), u"Pelinor Desktop");
}

TEST_F(WizardFlow, SettingsPathChecks) {
  struct Case {
    std::u16string path;
    bool admin;
    std::u16string refusal;
  };
  const Case cases[] = {
      {u"", false, u"cantinstall_txt_notabsolute"},
      {u"Pelinor", false, u"cantinstall_txt_notabsolute"},
      {u"Pelinor\\", true, u"cantinstall_txt_notabsolute"},
      {u"\\\\.\\pipe\\Peli", true, u"cantinstall_txt_notabsolute"},
      {u"C:\\bad|name", false, u"cantinstall_txt_badchars"},
      {u"C:\\Apps\\CON", false, u"cantinstall_txt_badchars"},
      {u"C:\\Apps\\" + std::u16string(240, u'x'), false, u"cantinstall_txt_toolong"},
      {u"C:\\", true, u"cantinstall_txt_invalid"},
      {u"C:\\Apps\\Peli", false, u""},
      {u"C:\\Apps\\Peli\\", false, u""},
      {u"c:/apps/Peli. ", false, u""},
      {u"C:\\Program Files\\Peli", false, u"cantinstall_txt_adminrequired"},
      {u"c:\\PROGRAM FILES\\Peli", false, u"cantinstall_txt_adminrequired"},
      // The 32-bit folder's name begins with the 64-bit one's: a substring test catches it.
      {u"C:\\Program Files (x86)\\Peli", false, u"cantinstall_txt_adminrequired"},
      {u"C:\\Program Files\\Peli", true, u""},
      {u"C:\\Windows\\Peli", false, u"cantinstall_txt_windowswillnotlikethat"},
      {u"C:\\Windows\\Peli", true, u"cantinstall_txt_windowswillnotlikethat"},
      {u"D:\\Backup\\c:\\windows\\x", true, u"cantinstall_txt_badchars"},
      {u"C:\\Users\\ann\\Documents", false, u"cantinstall_txt_systemfolder"},
      {u"C:\\Apps\\Letters", false, u"cantinstall_txt_otherfiles"},
      {u"C:\\Apps\\Old Peli", false, u""},  // our own installation is replaced
      {u"C:\\Apps\\Empty", false, u""},
      {u"C:\\Apps\\Full", false, u"cantinstall_txt_nospace"},
      // A folder of other files is refused for what it holds, whatever the room.
      {u"C:\\Apps\\Letters Full", false, u"cantinstall_txt_otherfiles"},
  };
  for (const Case& c : cases) {
    host = FakeHost{};
    for (const char16_t* f : {u"c:\\apps", u"c:\\program files", u"c:\\program files (x86)", u"c:\\windows",
                              u"d:\\backup\\c:\\windows", u"c:\\users\\ann"}) {
      host.folders.insert(f);
    }
    host.refused.insert(u"c:\\users\\ann\\documents\\");
    host.holds[u"c:\\apps\\letters\\"] = TFolderHolds::SomethingElse;
    host.holds[u"c:\\apps\\old peli\\"] = TFolderHolds::OurInstallation;
    host.holds[u"c:\\apps\\empty\\"] = TFolderHolds::NoEntries;
    host.holds[u"c:\\apps\\letters full\\"] = TFolderHolds::SomethingElse;
    host.full = {u"c:\\apps\\full\\", u"c:\\apps\\letters full\\"};
    host.uncreatable.insert(u"");
    EXPECT_EQ(CheckInstallPath(c.path, c.admin, u"C:\\Program Files", u"C:\\Windows", host, 20), c.refusal)
        << tvr::Utf16ToUtf8(c.path);
  }
}

// A text that names no folder is refused before anything is created for it.
TEST_F(WizardFlow, SettingsCreatesNothingForAMalformedPath) {
  host.path = u"C:\\New|Folder\\Peli";
  auto ctx = Context();
  EXPECT_EQ(SaveSettingsPage(ctx), u"cantinstall_txt_badchars");
  EXPECT_TRUE(host.created.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].text, u"[[DIALOGS@cantinstall_txt_badchars]]");
}

TEST_F(WizardFlow, SettingsCreatesMissingParentEvenWhenRefusedLater) {
  host.path = u"C:\\Program Files\\New\\Peli";
  host.folders.insert(u"c:\\program files");
  auto ctx = Context();
  EXPECT_EQ(SaveSettingsPage(ctx), u"cantinstall_txt_adminrequired");
  EXPECT_EQ(host.created, std::vector<std::u16string>{u"C:\\Program Files\\New"});
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].title, u"[[DIALOGS@cantinstall_title]]");
  EXPECT_EQ(host.messages[0].text, u"[[DIALOGS@cantinstall_txt_adminrequired]]");
  EXPECT_EQ(app.InstallPath, u"") << "a refused path is not saved";
}

TEST_F(WizardFlow, SettingsParentThatCannotBeCreatedIsInvalid) {
  host.path = u"Q:\\Nowhere\\Peli";
  host.uncreatable.insert(u"q:\\nowhere");
  auto ctx = Context();
  EXPECT_EQ(SaveSettingsPage(ctx), u"cantinstall_txt_invalid");
}

TEST_F(WizardFlow, SettingsSavesBoxesAndPathWithSeparator) {
  host.path = u"c:/Apps/Peli ";
  host.folders.insert(u"c:\\apps");
  host.desktop = false;
  host.startMenu = true;
  app.CreateDesktop = true;
  auto ctx = Context();
  EXPECT_EQ(SaveSettingsPage(ctx), u"");
  EXPECT_FALSE(app.CreateDesktop);
  EXPECT_TRUE(app.CreateStartMenu);
  EXPECT_EQ(app.InstallPath, u"C:\\Apps\\Peli\\");
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.created.empty());
}

TEST_F(WizardFlow, ButtonStripPerPage) {
  struct Row {
    uint8_t page;
    bool language, previous, next, cancel;
    std::u16string_view caption;
  };
  const Row rows[] = {
      {.page = 1, .language = true, .previous = false, .next = true, .cancel = true, .caption = u"btn_next"},
      {.page = 2, .language = true, .previous = false, .next = true, .cancel = true, .caption = u"btn_next"},
      {.page = 3, .language = false, .previous = true, .next = true, .cancel = true, .caption = u"btn_next"},
      {.page = 4, .language = false, .previous = true, .next = true, .cancel = true, .caption = u"btn_next"},
      {.page = 5, .language = false, .previous = true, .next = true, .cancel = true, .caption = u"btn_next"},
      {.page = 6, .language = false, .previous = true, .next = true, .cancel = true, .caption = u"btn_install"},
      {.page = 7, .language = false, .previous = false, .next = false, .cancel = false, .caption = u"btn_next"},
      {.page = 8, .language = false, .previous = false, .next = true, .cancel = false, .caption = u"btn_close"},
      {.page = 9, .language = false, .previous = false, .next = true, .cancel = false, .caption = u"btn_close"},
  };
  for (const Row& r : rows) {
    const TPageButtons b = ButtonsForPage(r.page);
    EXPECT_EQ(b.language, r.language) << int(r.page);
    EXPECT_EQ(b.previous, r.previous) << int(r.page);
    EXPECT_EQ(b.next, r.next) << int(r.page);
    EXPECT_EQ(b.cancel, r.cancel) << int(r.page);
    EXPECT_EQ(b.nextCaptionKey, r.caption) << int(r.page);
  }
  EXPECT_EQ(ResultPage(u""), PageSuccess);
  EXPECT_EQ(ResultPage(errors::kUnzipInstallDir), PageError);
}

TEST(WizardNext, TheLicencePageHoldsNextUntilTheLicenceIsAgreed) {
  struct Row {
    uint8_t page;
    bool agreed, hasEula, allowed;
  };
  const Row rows[] = {
      {PageLicense, false, true, false}, {PageLicense, true, true, true}, {PageLicense, false, false, true},
      {PageWelcome, false, true, true},  {PageSettings, false, true, true}, {PageReady, false, true, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(NextAllowed(r.page, r.agreed, r.hasEula), r.allowed) << int(r.page) << r.agreed << r.hasEula;
  }
}

TEST(WizardLanguageRestart, KeepsTheInstallTypeAndTheChosenFolder) {
  struct Case {
    TInstallPick pick;
    bool admin, folderChosen;
    std::u16string path;
    std::u16string expected;
  };
  const Case cases[] = {
      {TInstallPick::Unset, false, false, u"", u"--language de"},
      {TInstallPick::User, false, false, u"C:\\Users\\a\\Pelinor\\", u"--language de --user"},
      {TInstallPick::User, false, true, u"C:\\Users\\a\\Pelinor\\", u"--language de --user --installpath C:\\Users\\a\\Pelinor\\"},
      // A folder with spaces is one argument; its trailing separator survives the quoting.
      {TInstallPick::User, false, true, u"D:\\My Apps\\", u"--language de --user --installpath \"D:\\My Apps\"\\"},
      // All users only where already elevated: the change must not ask for elevation.
      {TInstallPick::AllUser, true, false, u"", u"--language de --alluser"},
      {TInstallPick::AllUser, false, false, u"", u"--language de"},
  };
  for (const Case& c : cases) {
    TAppInfo app;
    app.InstallPick = c.pick;
    app.InstallPath = c.path;
    EXPECT_EQ(LanguageRestartSwitches(u"de", app, c.admin, c.folderChosen), c.expected);
  }
}

}  // namespace
