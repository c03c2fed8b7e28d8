// The installer's wizard driven through its child windows, as a person would click through it.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <map>
#include <optional>

#include "Harness.h"
#include "install_helpers.h"
#include "wizard_gui.h"

using namespace e2e;
using namespace e2e::gui;
using namespace e2e::install;

namespace {

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

class Wizard : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSystemState();
    SetDarkTheme(false);
  }
  void TearDown() override {
    EndAppProcesses();
    ResetSystemState();
  }

  // Starts the installer and waits for its window.
  HWND Start(std::optional<Process>& p, const std::wstring& program, const std::wstring& arguments) {
    p.emplace(program, arguments);
    return WaitForTopWindow(p->Id(), L"FXForm");
  }
  HWND Start(std::optional<Process>& p, const std::wstring& arguments) { return Start(p, InstallerExe(), arguments); }
};

// The strip's buttons without a caption, left to right: the info button, then the language button.
std::vector<HWND> IconButtons(HWND form) {
  std::vector<std::pair<LONG, HWND>> found;
  for (HWND b : Descendants(form, L"FXButton", true)) {
    RECT r;
    ::GetWindowRect(b, &r);
    if (WindowText(b).empty()) found.emplace_back(r.left, b);
  }
  std::sort(found.begin(), found.end());
  std::vector<HWND> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

// Next, and the page it should lead to.
void NextTo(HWND form, const std::wstring& caption, const std::wstring& page) {
  ASSERT_TRUE(ClickButton(form, caption)) << caption;
  ASSERT_TRUE(WaitForPage(form, page)) << "expected " << std::string(page.begin(), page.end()) << ", showing "
                                       << std::string(VisiblePage(form).begin(), VisiblePage(form).end());
}

// From the install-type page to the settings page: this user, the licence agreed.
void ThisUserToSettings(HWND form) {
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  Click(WaitForControl(form, L"FXButton", L"Only for this user"));
  NextTo(form, L"Next", L"Page_Welcome");
  NextTo(form, L"Next", L"Page_License");
  Click(WaitForControl(form, L"FXRadioButton", L"Agree"));
  NextTo(form, L"Next", L"Page_Settings");
}

TEST_F(Wizard, ThisUserInstallThroughEveryPageThenOpenTheApplication) {
  std::optional<Process> p;
  HWND form = Start(p, L"--language en");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(WindowText(form), L"Pelinor Desktop Installer");
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));

  // Next without a choice: the install-type message, and the page stays.
  ASSERT_TRUE(ClickButton(form, L"Next"));
  Dialog d = WaitForDialog(p->Id());
  ASSERT_NE(d.hwnd, nullptr);
  EXPECT_EQ(d.texts, (std::vector<std::wstring>{L"Installation type", L"Please choose an installation type."}));
  ASSERT_TRUE(AnswerDialog(d, L"OK"));
  EXPECT_EQ(VisiblePage(form), L"Page_InstallPick");

  HWND thisUser = WaitForControl(form, L"FXButton", L"Only for this user");
  ASSERT_NE(thisUser, nullptr);
  Click(thisUser);
  ASSERT_TRUE(WaitFor([&] { return IsChecked(thisUser); }));
  EXPECT_FALSE(IsChecked(FindControl(form, L"FXButton", L"All users installation")));
  NextTo(form, L"Next", L"Page_Welcome");
  EXPECT_NE(FindControl(form, L"FXTextBox", L"Welcome to the Pelinor Desktop installer"), nullptr);
  NextTo(form, L"Next", L"Page_License");
  EXPECT_NE(WindowText(Descendants(form, L"FXTextArea", true).at(0)).find(L"END USER LICENCE AGREEMENT"), std::wstring::npos);

  // Next waits for Agree: off at first and after Disagree, on after Agree, off again after
  // Disagree; a click on it while off does nothing.
  HWND next = FindControl(form, L"FXButton", L"Next");
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(next));
  Click(next);
  ::Sleep(300);
  EXPECT_EQ(FindTopWindow(p->Id(), L"FXDialogForm"), nullptr);
  EXPECT_EQ(VisiblePage(form), L"Page_License");
  Click(WaitForControl(form, L"FXRadioButton", L"Disagree"));
  ::Sleep(300);
  EXPECT_FALSE(::IsWindowEnabled(next));
  Click(WaitForControl(form, L"FXRadioButton", L"Agree"));
  EXPECT_TRUE(WaitFor([&] { return ::IsWindowEnabled(next) != FALSE; }));
  Click(WaitForControl(form, L"FXRadioButton", L"Disagree"));
  EXPECT_TRUE(WaitFor([&] { return !::IsWindowEnabled(next); }));
  Click(WaitForControl(form, L"FXRadioButton", L"Agree"));
  NextTo(form, L"Next", L"Page_Settings");

  HWND path = Descendants(form, L"FXEdit", true).at(0);
  EXPECT_EQ(WindowText(path), UserInstallDir());
  NextTo(form, L"Next", L"Page_Ready");
  NextTo(form, L"Install", L"Page_Installing");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", std::chrono::seconds(60)));
  EXPECT_TRUE(FileExists(UserInstallDir() + L"PelinorDesktop.exe"));
  EXPECT_TRUE(FileExists(UserInstallDir() + L"Uninstall.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));

  ASSERT_TRUE(ClickButton(form, L"Open application"));
  EXPECT_EQ(p->Wait(), 0u);
  EXPECT_TRUE(WaitFor([] { return !AppProcesses().empty(); }));
}

// The install-type cards as drawn: each its own icon, and the elevation shield after "All users"
// only for a user without administrator rights (who would be asked for them), there described
// to screen readers too; the shield sits right of the caption, inside the card.
TEST_F(Wizard, InstallTypeCardsShowTheirOwnIconsAndTheShieldOnlyWithoutRights) {
  constexpr wchar_t kShield[] = L"\uEA18";
  for (const Rights rights : {Rights::Full, Rights::Limited}) {
    const bool limited = rights == Rights::Limited;
    SCOPED_TRACE(limited ? "without administrator rights" : "with administrator rights");
    std::optional<Process> p;
    p.emplace(InstallerExe(), L"--language en", rights);
    HWND form = WaitForTopWindow(p->Id(), L"FXForm");
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
    HWND allUsers = WaitForControl(form, L"FXButton", L"All users installation");
    HWND thisUser = WaitForControl(form, L"FXButton", L"Only for this user");
    ASSERT_NE(allUsers, nullptr);
    ASSERT_NE(thisUser, nullptr);
    ASSERT_TRUE(WaitForPaints(form));

    struct Card {
      std::vector<Painted> icons;
      RECT text{};
    };
    const auto read = [](HWND card) {
      Card c;
      for (const Painted& painted : PaintedBy(card)) {
        if (painted.kind == 'G') c.icons.push_back(painted);
        if (painted.kind == 'T') c.text = painted.rect;
      }
      return c;
    };
    const Card all = read(allUsers), user = read(thisUser);
    ASSERT_FALSE(all.icons.empty());
    ASSERT_FALSE(user.icons.empty());
    EXPECT_NE(all.icons.front().text, user.icons.front().text);
    EXPECT_NE(all.icons.front().text, kShield);
    for (const Painted& icon : user.icons) EXPECT_NE(icon.text, kShield);

    const auto shield = std::find_if(all.icons.begin(), all.icons.end(), [&](const Painted& i) { return i.text == kShield; });
    EXPECT_EQ(shield != all.icons.end(), limited);
    if (shield != all.icons.end()) {
      RECT card{};
      ::GetClientRect(allUsers, &card);
      EXPECT_GE(shield->rect.left, all.text.right);
      EXPECT_LE(shield->rect.right, card.right);
      EXPECT_GT(shield->rect.bottom, all.text.top);
      EXPECT_LT(shield->rect.top, all.text.bottom);
    }
    EXPECT_EQ(ReadAccessible(allUsers).description, limited ? L"Asks for administrator rights." : L"");
    EXPECT_EQ(ReadAccessible(thisUser).description, L"");
    EXPECT_TRUE(QuitWindow(p->Id()));
  }
}

// The summary on the ready page: the value after each label, as the page's text boxes show them.
std::map<std::wstring, std::wstring> ReadySummary(HWND form) {
  std::map<std::wstring, std::wstring> summary;
  for (HWND page : Descendants(form, L"FXLayout", true)) {
    if (WindowText(page) != L"Page_Ready") continue;
    const std::vector<HWND> texts = Descendants(page, L"FXTextBox", true);
    for (size_t i = 0; i + 1 < texts.size(); ++i) {
      const std::wstring label = WindowText(texts[i]);
      if (!label.empty() && label.back() == L':') summary[label] = WindowText(texts[i + 1]);
    }
  }
  return summary;
}

// The ready page names the folder, the kind, the shortcuts and the space; changed settings
// change it, and the install that follows does what it said.
TEST_F(Wizard, ReadyPageSummaryMatchesTheInstallThatFollows) {
  const std::wstring chosen = Env(L"LOCALAPPDATA") + L"\\Tavrin Software\\Pelinor Summary\\";
  std::optional<Process> p;
  HWND form = Start(p, L"--language en");
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(ThisUserToSettings(form));
  HWND desktop = WaitForControl(form, L"FXCheckBox", L"Desktop");
  ASSERT_NE(desktop, nullptr);
  ASSERT_TRUE(IsChecked(desktop));
  NextTo(form, L"Next", L"Page_Ready");
  std::map<std::wstring, std::wstring> summary = ReadySummary(form);
  EXPECT_EQ(summary[L"Install folder:"], UserInstallDir());
  EXPECT_EQ(summary[L"For:"], L"This user only");
  // The test product registers its Start menu entry through its app registration.
  EXPECT_EQ(summary[L"Shortcuts:"], L"Desktop and Start menu");

  NextTo(form, L"Previous", L"Page_Settings");
  SetText(Descendants(form, L"FXEdit", true).at(0), chosen);
  Click(desktop);
  ASSERT_TRUE(WaitFor([&] { return !IsChecked(desktop); }));
  NextTo(form, L"Next", L"Page_Ready");
  summary = ReadySummary(form);
  EXPECT_EQ(summary.size(), 4u);
  EXPECT_EQ(summary[L"Install folder:"], chosen);
  EXPECT_EQ(summary[L"For:"], L"This user only");
  EXPECT_EQ(summary[L"Shortcuts:"], L"Start menu");
  const std::wstring space = summary[L"Space required:"];
  ASSERT_GE(space.size(), 4u);
  ASSERT_EQ(space.substr(space.size() - 3), L" MB") << std::string(space.begin(), space.end());
  const uint64_t megabytes = std::stoull(space.substr(0, space.size() - 3));

  NextTo(form, L"Install", L"Page_Installing");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", std::chrono::seconds(60)));
  EXPECT_TRUE(FileExists(chosen + L"PelinorDesktop.exe"));
  EXPECT_FALSE(FileExists(UserInstallDir() + L"PelinorDesktop.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  EXPECT_FALSE(FileExists(UserDesktopLink()));
  EXPECT_TRUE(FileExists(StartMenuLink(false)));
  // The figure is the one the install checks the drive for: what was written, and not more than
  // the check's margin (4 MB) and cluster rounding above it.
  const uint64_t kMB = 1024 * 1024;
  const uint64_t written = FolderSize(chosen);
  EXPECT_GE(megabytes * kMB, written);
  EXPECT_LE(megabytes, written / kMB + 6);
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p->Wait(), 0u);

  // The publisher's folder, which the settings page made for the chosen folder, is the
  // installation's: its uninstall removes it.
  const std::wstring publisher = Env(L"LOCALAPPDATA") + L"\\Tavrin Software";
  ASSERT_TRUE(DirectoryExists(publisher));
  const RunResult uninstall = RunThroughCmd(chosen + L"Uninstall.exe", L"--silent");
  EXPECT_EQ(uninstall.exitCode, 0u) << uninstall.output;
  EXPECT_FALSE(DirectoryExists(chosen));
  EXPECT_FALSE(DirectoryExists(publisher)) << "the wizard made it for this installation";
}

// Leaving the settings page checks the path and names what is wrong with it; the page stays and
// nothing is created or emptied.
TEST_F(Wizard, SettingsPageNamesWhatIsWrongWithThePath) {
  const std::wstring letters = TempFolder() + L"\\peli-letters";
  ::CreateDirectoryW(letters.c_str(), nullptr);
  WriteFileBytes(letters + L"\\dear.txt", "keep");
  const std::wstring documents = KnownFolder(FOLDERID_Documents);
  std::optional<Process> p;
  HWND form = Start(p, L"--language en");
  ASSERT_NE(form, nullptr);
  ASSERT_NO_FATAL_FAILURE(ThisUserToSettings(form));
  HWND path = Descendants(form, L"FXEdit", true).at(0);

  struct Case {
    std::wstring path;
    std::wstring message;
  };
  // One message each, no question first; the focus goes back into the path to change it.
  const Case cases[] = {
      {L"C:\\bad|name", L"The path contains characters or names that Windows does not allow."},
      {L"Pelinor", L"Enter a full path, starting with a drive letter such as C:"},
      {documents, L"This is a folder of Windows or of your files. Choose a new folder for the app."},
      {letters, L"This folder already holds other files. Choose an empty or a new folder."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    SetText(path, c.path);
    ASSERT_TRUE(ClickButton(form, L"Next"));
    Dialog d = WaitForDialog(p->Id());
    ASSERT_NE(d.hwnd, nullptr);
    EXPECT_EQ(d.texts, (std::vector<std::wstring>{L"Invalid path", c.message}));
    ASSERT_TRUE(AnswerDialog(d, L"OK"));
    EXPECT_TRUE(WaitFor([&] { return FindDialogButton(L"OK") == nullptr; }));
    EXPECT_EQ(VisiblePage(form), L"Page_Settings");
    EXPECT_TRUE(WaitForFocus(form, [&](HWND h) { return h == path || ::IsChild(path, h); }));
  }
  EXPECT_EQ(ListFolder(letters), std::vector<std::wstring>{L"dear.txt"});
  EXPECT_FALSE(DirectoryExists(L"C:\\bad"));
  EXPECT_TRUE(QuitWindow(p->Id()));
  RemoveTree(letters);
}

TEST_F(Wizard, RunningApplicationShowsProcessesPageUntilTerminated) {
  Process app(AppExe(), L"");
  ASSERT_TRUE(WaitFor([] { return !AppProcesses().empty(); }));
  std::optional<Process> p;
  HWND form = Start(p, L"--language en --user");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  NextTo(form, L"Next", L"Page_Processes");
  EXPECT_NE(FindControl(form, L"FXLinearStringsList", L"PelinorDesktop.exe"), nullptr);
  // Next keeps the page while the application runs, and says why.
  ASSERT_TRUE(ClickButton(form, L"Next"));
  EXPECT_TRUE(WaitFor([&] {
    return FindControl(form, L"FXTextBox",
                       L"Next waits until these programs have closed. Close them yourself, or press Terminate All.") !=
           nullptr;
  }));
  EXPECT_EQ(VisiblePage(form), L"Page_Processes");

  // Terminate All asks first; Yes ends the program and the list shows it no more.
  ASSERT_TRUE(ClickButton(form, L"Terminate All"));
  ASSERT_TRUE(AnswerDialog(WaitForDialog(p->Id()), L"Yes"));
  ASSERT_TRUE(WaitFor([] { return AppProcesses().empty(); }));
  EXPECT_TRUE(WaitFor([&] { return FindControl(form, L"FXLinearStringsList", L"") != nullptr; }));
  EXPECT_TRUE(WaitFor([&] { return FindControl(form, L"FXTextBox", L"All programs are closed") != nullptr; }));
  NextTo(form, L"Next", L"Page_License");
  // Previous on the licence page goes to Welcome, never back to the processes page.
  NextTo(form, L"Previous", L"Page_Welcome");
  EXPECT_TRUE(QuitWindow(p->Id()));
}

TEST_F(Wizard, StartSwitchInstallsStraightAway) {
  std::optional<Process> p;
  HWND form = Start(p, L"--language en --user --start");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", std::chrono::seconds(60)));
  EXPECT_TRUE(FileExists(UserInstallDir() + L"PelinorDesktop.exe"));
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p->Wait(), 0u);
}

// The installing page marks the step that runs and names its work in plain words, with the
// percentage and the count below the bar; the bar shows 100 before the success page does.
TEST_F(Wizard, ProgressPageMarksEachStepAndEndsFull) {
  std::optional<Process> p;
  HWND form = Start(p, L"--language en --user");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  NextTo(form, L"Next", L"Page_License");
  Click(WaitForControl(form, L"FXRadioButton", L"Agree"));
  NextTo(form, L"Next", L"Page_Settings");
  NextTo(form, L"Next", L"Page_Ready");
  ASSERT_TRUE(ClickButton(form, L"Install"));
  // From before the page shows: its first step must not be missed.
  const ProgressWatch watch = WatchProgress(form, L"Page_Installing");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success"));
  // Each step marked, its work in plain words with its number (copying counts its data), in order.
  ExpectProgressShown(watch, {L"Prepare", L"Read package", L"Copy files", L"Register", L"Verify"},
                      {L"Checking the folder and the free space\u2026", L"Reading the installation package\u2026",
                       L"Copying the application's files\u2026",
                       L"Creating shortcuts and registering the application\u2026",
                       L"Checking the installed files\u2026"},
                      {{2, L" MB written"}});
  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p->Wait(), 0u);
}

// Whether the program carries the RCDATA resource (read as data, not run).
bool HasResource(const std::wstring& program, const wchar_t* name) {
  HMODULE m = ::LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (!m) return false;
  const bool found = ::FindResourceW(m, name, MAKEINTRESOURCEW(10)) != nullptr;
  ::FreeLibrary(m);
  return found;
}

// A failed update ends on the error page with the previous installation as it was; the clean-up
// it offers removes only what the failed run created, which is nothing once it rolled back.
TEST_F(Wizard, CorruptPayloadEndsOnTheErrorPageAndCleansUpOnlyItsOwn) {
  // Without the licence the wizard stops on "SAVE_EULA" before the payload is reached.
  if (!HasResource(BinFolder() + L"\\TavsInstallerCorrupt.exe", L"R4238969912014ae684db7cc96decbe9a")) {
    GTEST_SKIP() << "TavsInstallerCorrupt.exe carries no licence resource";
  }
  ASSERT_EQ(RunThroughCmd(InstallerExe(), L"--silent --user").exitCode, 0u);
  const InstallationSnapshot before = SnapshotOf(UserInstallDir(), HKEY_CURRENT_USER);
  std::optional<Process> p;
  HWND form = Start(p, BinFolder() + L"\\TavsInstallerCorrupt.exe", L"--language en --start");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_Error", std::chrono::seconds(60)));
  EXPECT_NE(FindControl(form, L"FXTextBox", L"UNZIP_INSTALLDIR"), nullptr);
  // What failed and what to do, the code and the log, which the page's button opens.
  ExpectErrorPage(form,
                  L"The application's files could not be written to the install folder. Make sure the drive has free "
                  L"space and that no other program uses the folder, then try again.",
                  L"UNZIP_INSTALLDIR", "Step 3 failed: UNZIP_INSTALLDIR");
  ExpectUnchanged(UserInstallDir(), HKEY_CURRENT_USER, before);

  // No keeps everything; Yes removes nothing that was there before the run. The page stays.
  for (const wchar_t* answer : {L"No", L"Yes"}) {
    ASSERT_TRUE(ClickButton(form, L"Delete temporary files"));
    Dialog d = WaitForDialog(p->Id());
    ASSERT_TRUE(AnswerDialog(d, answer));
    EXPECT_TRUE(WaitFor([&] { return FindDialogButton(answer) == nullptr; }));
    ExpectUnchanged(UserInstallDir(), HKEY_CURRENT_USER, before);
    EXPECT_EQ(VisiblePage(form), L"Page_Error");
  }

  ASSERT_TRUE(ClickButton(form, L"Close"));
  EXPECT_EQ(p->Wait(), 2u);
}

TEST_F(Wizard, PackageSheetOpensAndCopiesItsText) {
  std::optional<Process> p;
  HWND form = Start(p, L"--language en --user");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  const std::vector<HWND> icons = IconButtons(form);
  ASSERT_EQ(icons.size(), 2u);
  HWND info = icons[0];
  Click(info);
  HWND sheet = WaitForTopWindow(p->Id(), L"FXDialogForm");
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(WindowText(sheet), L"Installer Package");
  HWND text = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    auto areas = Descendants(sheet, L"FXTextArea", true);
    return !areas.empty() && !WindowText(text = areas[0]).empty();
  }));
  const std::wstring shown = WindowText(text);
  EXPECT_EQ(shown.rfind(L"\U0001F882 Program information\r\nProgram name: Pelinor\r\n", 0), 0u);
  EXPECT_NE(shown.find(L"\r\nInstall path: " + UserInstallDir() + L"\r\n"), std::wstring::npos);
  EXPECT_NE(shown.substr(shown.size() - 2), L"\r\n");

  ::OpenClipboard(nullptr);
  ::EmptyClipboard();
  ::CloseClipboard();
  ASSERT_TRUE(ClickButton(sheet, L"Copy"));
  EXPECT_TRUE(WaitFor([&] { return ClipboardText() == shown; }));
  ASSERT_TRUE(ClickButton(sheet, L"Close"));
  EXPECT_TRUE(WaitFor([&] { return !::IsWindow(sheet); }));
  EXPECT_TRUE(QuitWindow(p->Id()));
}

// Another installer's main window than the one given (the restarted process).
HWND WaitForOtherInstaller(DWORD oldProcess, DWORD& newProcess) {
  HWND found = nullptr;
  WaitFor(
      [&] {
        for (HWND h = ::FindWindowExW(nullptr, nullptr, L"FXForm", nullptr); h;
             h = ::FindWindowExW(nullptr, h, L"FXForm", nullptr)) {
          DWORD pid = 0;
          ::GetWindowThreadProcessId(h, &pid);
          if (pid != oldProcess && ::IsWindowVisible(h)) {
            found = h;
            newProcess = pid;
            return true;
          }
        }
        return false;
      },
      std::chrono::seconds(30));
  return found;
}

TEST_F(Wizard, ChoosingDeutschRestartsInGermanWithExitCodeFourKeepingTypeAndFolder) {
  std::optional<Process> p;
  // The switch given at the first start is overridden by the menu's choice.
  HWND form = Start(p, L"--language en");
  // A folder of the user's choosing, accepted by leaving the settings page, then back.
  ASSERT_NO_FATAL_FAILURE(ThisUserToSettings(form));
  const std::wstring chosen = Env(L"LOCALAPPDATA") + L"\\My Pelinor\\";
  SetText(Descendants(form, L"FXEdit", true).at(0), chosen);
  NextTo(form, L"Next", L"Page_Ready");
  NextTo(form, L"Previous", L"Page_Settings");
  NextTo(form, L"Previous", L"Page_License");
  NextTo(form, L"Previous", L"Page_Welcome");
  const std::vector<HWND> icons = IconButtons(form);
  ASSERT_EQ(icons.size(), 2u);
  HWND language = icons[1];
  Click(language);
  HWND menu = WaitForTopWindow(p->Id(), L"#32768");
  ASSERT_NE(menu, nullptr);
  // "Deutsch" is the first item of the package's languages.
  ::PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(p->Wait(), 4u);

  DWORD german = 0;
  HWND restarted = WaitForOtherInstaller(p->Id(), german);
  ASSERT_NE(restarted, nullptr);
  EXPECT_EQ(WindowText(restarted), L"Installation von Pelinor Desktop");
  // The install type is kept: the new window opens past the install-type page.
  ASSERT_TRUE(WaitForPage(restarted, L"Page_Welcome")) << std::string(VisiblePage(restarted).begin(), VisiblePage(restarted).end());
  NextTo(restarted, L"Weiter", L"Page_License");
  Click(WaitForControl(restarted, L"FXRadioButton", L"Zustimmen"));
  NextTo(restarted, L"Weiter", L"Page_Settings");
  EXPECT_EQ(WindowText(Descendants(restarted, L"FXEdit", true).at(0)), chosen) << "the folder is kept";
  ::PostMessageW(restarted, WM_CLOSE, 0, 0);
  ASSERT_TRUE(AnswerDialogWith(WaitForDialog(german), IDYES)) << "the question before quitting";
  HANDLE h = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, german);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(::WaitForSingleObject(h, 20000), WAIT_OBJECT_0);
  DWORD code = 99;
  ::GetExitCodeProcess(h, &code);
  ::CloseHandle(h);
  EXPECT_EQ(code, 0u);
}

}  // namespace
