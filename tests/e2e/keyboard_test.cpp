// Both windows driven by the keyboard alone: real key presses (SendInput) to whatever has the
// focus, never a click. The focus must be somewhere after every page change for this to work.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <optional>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"
#include "window_test.h"
#include "wizard_gui.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using namespace e2e::gui;
using install::kRecordKey;

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

using Keyboard = ProgramWindowTest;

// A question where data may be lost: the warning icon, and the focus (the default) on No.
void ExpectWarningWithNoAsDefault(const Dialog& d) {
  const std::vector<HWND> icons = Descendants(d.hwnd, L"FXDialogIcon", true);
  ASSERT_EQ(icons.size(), 1u) << "the warning icon";
  EXPECT_EQ(ReadAccessible(icons[0]).name, L"Warning");
  EXPECT_TRUE(WaitFor([&] { return FocusOf(d.hwnd) == DialogButton(d, IDNO); })) << "the focus is not on No";
}

// The focused window's class and text, for messages.
std::string Focused(HWND form) {
  HWND f = FocusOf(form);
  return f ? Narrow(ClassOf(f) + L" \"" + ShownText(f) + L"\"") : "nothing";
}

// The focus rests on a control of that class whose text is text (any text when empty).
bool FocusOn(HWND form, const wchar_t* windowClass, const std::wstring& text = {}) {
  return WaitForFocus(form, [&](HWND f) {
    return ClassOf(f) == windowClass && (text.empty() || ShownText(f) == text);
  });
}

// The edit inside an FXTextArea or FXEdit has the focus.
bool FocusInside(HWND form, const wchar_t* wrapperClass) {
  return WaitForFocus(form, [&](HWND f) { return ClassOf(::GetParent(f)) == wrapperClass; });
}

TEST_F(Keyboard, InstallerFromFirstPageToOpenApplication) {
  HWND form = Start(InstallerExe(), L"--language en");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  // The window opens with the focus on the page's first control.
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"All users installation")) << Focused(form);

  ASSERT_TRUE(PressKey(form, VK_TAB));
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Only for this user")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_SPACE));
  HWND thisUser = FocusOf(form);
  ASSERT_TRUE(WaitFor([&] { return IsChecked(thisUser); }));
  // Enter anywhere presses Next, the default button.
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome")) << Narrow(VisiblePage(form));
  // A page without controls of its own: the focus is on Next.
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Next")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_License"));

  // The licence text has the focus and cannot be typed into.
  ASSERT_TRUE(FocusInside(form, L"FXTextArea")) << Focused(form);
  HWND licence = Descendants(form, L"FXTextArea", true).at(0);
  const std::wstring text = WindowText(licence);
  ASSERT_TRUE(TypeKeys(form, L"ZZZ"));
  EXPECT_EQ(WindowText(licence), text);
  // Tab leaves it for the first choice; the arrow keys move between the choices and check them.
  ASSERT_TRUE(PressKey(form, VK_TAB));
  ASSERT_TRUE(FocusOn(form, L"FXRadioButton", L"Agree")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_DOWN));
  ASSERT_TRUE(FocusOn(form, L"FXRadioButton", L"Disagree")) << Focused(form);
  EXPECT_TRUE(IsChecked(FocusOf(form)));
  ASSERT_TRUE(PressKey(form, VK_UP));
  ASSERT_TRUE(FocusOn(form, L"FXRadioButton", L"Agree")) << Focused(form);
  EXPECT_TRUE(IsChecked(FocusOf(form)));
  EXPECT_FALSE(IsChecked(FindControl(form, L"FXRadioButton", L"Disagree")));
  // Shift+Tab goes back into the text, which is still there.
  ASSERT_TRUE(PressKey(form, VK_TAB, true));
  ASSERT_TRUE(FocusInside(form, L"FXTextArea")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_Settings"));

  ASSERT_TRUE(FocusOn(form, L"FXCheckBox", L"Desktop")) << Focused(form);
  // Space unticks and ticks again.
  ASSERT_TRUE(PressKey(form, VK_SPACE));
  ASSERT_TRUE(WaitFor([&] { return !IsChecked(FocusOf(form)); }));
  ASSERT_TRUE(PressKey(form, VK_SPACE));
  ASSERT_TRUE(WaitFor([&] { return IsChecked(FocusOf(form)); }));
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready"));
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Install")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  EXPECT_TRUE(FileExists(install::UserInstallDir() + L"PelinorDesktop.exe"));
  EXPECT_TRUE(FileExists(install::UserDesktopLink()));

  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Open application")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  EXPECT_EQ(p_->Wait(), 0u);
  EXPECT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
}

// Escape and Tab in the two text areas: the areas survive, Tab leaves them, Escape closes only
// the window it belongs to.
TEST_F(Keyboard, TextAreasOfLicenceAndSheetKeepTheirPlace) {
  HWND form = Start(InstallerExe(), L"--language en --user");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_License"));
  ASSERT_TRUE(FocusInside(form, L"FXTextArea")) << Focused(form);
  HWND licence = Descendants(form, L"FXTextArea", true).at(0);

  // Tab order after the page: Previous, Cancel (Next is off until Agree), the info button. Enter
  // there opens the sheet.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(PressKey(form, VK_TAB));
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  HWND sheet = WaitForTopWindow(p_->Id(), L"FXDialogForm");
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(FocusInside(sheet, L"FXTextArea")) << Focused(sheet);
  HWND data = ::GetParent(FocusOf(sheet));
  ASSERT_TRUE(PressKey(sheet, VK_TAB));
  ASSERT_TRUE(FocusOn(sheet, L"FXButton", L"Copy")) << Focused(sheet);
  ASSERT_TRUE(PressKey(sheet, VK_TAB, true));
  ASSERT_TRUE(FocusInside(sheet, L"FXTextArea")) << Focused(sheet);
  EXPECT_EQ(::GetParent(FocusOf(sheet)), data);
  // Escape in the sheet's text closes the sheet, not the text area, and not the wizard.
  ASSERT_TRUE(PressKey(sheet, VK_ESCAPE));
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(sheet); }));
  EXPECT_TRUE(::IsWindowVisible(form));
  EXPECT_EQ(VisiblePage(form), L"Page_License");
  // The focus is back where it was before the sheet opened.
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"")) << Focused(form);

  // Escape in the licence text is the window's Escape: the question before quitting.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(PressKey(form, VK_TAB, true));
  ASSERT_TRUE(FocusInside(form, L"FXTextArea")) << Focused(form);
  EXPECT_TRUE(::IsWindow(licence));
  ASSERT_TRUE(PressKey(form, VK_ESCAPE));
  Dialog d = WaitForDialog(p_->Id());
  ASSERT_TRUE(AnswerDialogWith(d, IDYES));
  EXPECT_EQ(p_->Wait(), 0u);
}

// How each way out of a page before the steps is taken.
enum class QuitBy { Escape, CancelButton, CloseBox };

// Asks to quit and expects the question, its safe default No, and after No the same page with
// the focus where it was.
void AskToQuitAndStay(HWND form, DWORD processId, const std::wstring& page, QuitBy how,
                      const std::wstring& title, const std::wstring& text) {
  SCOPED_TRACE(Narrow(page));
  ASSERT_TRUE(WaitForFocus(form, [](HWND) { return true; }));
  HWND focus = FocusOf(form);
  if (how == QuitBy::Escape) {
    ASSERT_TRUE(PressKey(form, VK_ESCAPE));
  } else if (how == QuitBy::CancelButton) {
    ASSERT_TRUE(ClickButton(form, L"Cancel"));
  } else {
    ::PostMessageW(form, WM_CLOSE, 0, 0);
  }
  Dialog d = WaitForDialog(processId);
  ASSERT_NE(d.hwnd, nullptr) << "no question";
  EXPECT_EQ(d.texts, (std::vector<std::wstring>{title, text}));
  const std::vector<HWND> icons = Descendants(d.hwnd, L"FXDialogIcon", true);
  ASSERT_EQ(icons.size(), 1u) << "the question's icon";
  EXPECT_EQ(ReadAccessible(icons[0]).name, L"Question");
  // No is the default: it has the focus and Enter presses it.
  ASSERT_TRUE(WaitFor([&] { return FocusOf(d.hwnd) == DialogButton(d, IDNO); })) << Focused(d.hwnd);
  ASSERT_TRUE(PressKey(d.hwnd, VK_RETURN));
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(d.hwnd); }));
  EXPECT_TRUE(WaitForPage(form, page));
  EXPECT_TRUE(WaitForFocus(form, [&](HWND f) { return f == focus; })) << "focus moved to " << Focused(form);
}

TEST_F(Keyboard, QuittingBeforeTheStepsAsksAndNoStaysOnThePage) {
  const std::wstring title = L"Quit the installer";
  const std::wstring text = L"Are you sure you want to quit the Pelinor Desktop installer? Nothing will be installed.";
  HWND form = Start(InstallerExe(), L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  ASSERT_NO_FATAL_FAILURE(AskToQuitAndStay(form, p_->Id(), L"Page_InstallPick", QuitBy::Escape, title, text));
  ASSERT_TRUE(PressKey(form, VK_TAB));
  ASSERT_TRUE(PressKey(form, VK_SPACE));
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_NO_FATAL_FAILURE(AskToQuitAndStay(form, p_->Id(), L"Page_Welcome", QuitBy::CloseBox, title, text));
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_License"));
  ASSERT_NO_FATAL_FAILURE(AskToQuitAndStay(form, p_->Id(), L"Page_License", QuitBy::Escape, title, text));
  Click(FindControl(form, L"FXRadioButton", L"Agree"));
  ASSERT_TRUE(WaitFor([&] { return IsChecked(FindControl(form, L"FXRadioButton", L"Agree")); }));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Settings"));
  ASSERT_NO_FATAL_FAILURE(AskToQuitAndStay(form, p_->Id(), L"Page_Settings", QuitBy::CancelButton, title, text));
  ASSERT_TRUE(ClickButton(form, L"Next"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready"));
  ASSERT_NO_FATAL_FAILURE(AskToQuitAndStay(form, p_->Id(), L"Page_Ready", QuitBy::Escape, title, text));

  // Yes ends the run with the code of a window closed without error, and nothing installed.
  ASSERT_TRUE(PressKey(form, VK_ESCAPE));
  ASSERT_TRUE(AnswerDialogWith(WaitForDialog(p_->Id()), IDYES));
  EXPECT_EQ(p_->Wait(), 0u);
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_FALSE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
}

TEST_F(Keyboard, UninstallerAsksBeforeQuittingOnWelcomeAndProcesses) {
  const RunResult installed = RunThroughCmd(InstallerExe(), L"--silent --user");
  ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  Process app(install::UserInstallDir() + L"PelinorDesktop.exe", L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
  const std::wstring title = L"Quit the uninstaller";
  const std::wstring text = L"Are you sure you want to quit the Pelinor Desktop uninstaller? Nothing will be removed.";
  HWND form = Start(UninstallerExe(), L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_NO_FATAL_FAILURE(AskToQuitAndStay(form, p_->Id(), L"Page_Welcome", QuitBy::Escape, title, text));
  ASSERT_TRUE(ClickButton(form, L"Uninstall"));
  ASSERT_TRUE(WaitForPage(form, L"Page_Processes"));
  ASSERT_NO_FATAL_FAILURE(AskToQuitAndStay(form, p_->Id(), L"Page_Processes", QuitBy::CancelButton, title, text));
  ASSERT_NO_FATAL_FAILURE(AskToQuitAndStay(form, p_->Id(), L"Page_Processes", QuitBy::CloseBox, title, text));
  ASSERT_TRUE(PressKey(form, VK_ESCAPE));
  ASSERT_TRUE(AnswerDialogWith(WaitForDialog(p_->Id()), IDYES));
  EXPECT_EQ(p_->Wait(), 0u);
  EXPECT_TRUE(FileExists(install::UserInstallDir() + L"PelinorDesktop.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
}

// Closing while the steps run asks first: No goes on installing, and the dialog's keys answer.
TEST_F(Keyboard, EscapeDuringInstallationAsksAndNoCarriesOn) {
  HWND form = Start(InstallerExe(), L"--language en --user --start");
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(WaitFor([&] { return VisiblePage(form) == L"Page_Installing"; }));
  ASSERT_TRUE(WaitFor([&] { return FocusOf(form) != nullptr; })) << "no focus on the installing page";
  ASSERT_TRUE(PressKey(form, VK_ESCAPE));
  Dialog d = WaitForDialog(p_->Id());
  ASSERT_NE(d.hwnd, nullptr) << "no question";
  EXPECT_EQ(d.texts, (std::vector<std::wstring>{
                         L"Are you sure?",
                         L"Are you sure you want to stop installing Pelinor Desktop? Data may be lost or corrupted."}));
  ExpectWarningWithNoAsDefault(d);
  // Escape answers No.
  ASSERT_TRUE(PressKey(d.hwnd, VK_ESCAPE));
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  EXPECT_TRUE(FileExists(install::UserInstallDir() + L"Uninstall.exe"));
  EXPECT_TRUE(RegKeyExists(HKEY_CURRENT_USER, kRecordKey));
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Open application")) << Focused(form);
  // Tab to Close; Enter ends the installer.
  ASSERT_TRUE(PressKey(form, VK_TAB));
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Close")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  EXPECT_EQ(p_->Wait(), 0u);
}

TEST_F(Keyboard, UninstallerWithRunningApplicationAsksBeforeTerminating) {
  const RunResult installed = RunThroughCmd(InstallerExe(), L"--silent --user");
  ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  ::SHCreateDirectoryExW(nullptr, uninstall::AppDataDir().c_str(), nullptr);
  WriteFileBytes(uninstall::AppDataDir() + L"\\settings.json", "{}");
  Process app(install::UserInstallDir() + L"PelinorDesktop.exe", L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));

  HWND form = Start(UninstallerExe(), L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(FocusOn(form, L"FXCheckBox")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_SPACE));
  ASSERT_TRUE(WaitFor([&] { return !IsChecked(FocusOf(form)); }));
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_Processes"));
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Terminate All")) << Focused(form);

  // The question first, a warning that names what it closes; No, the default, leaves the
  // program running.
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  Dialog d = WaitForDialog(p_->Id());
  ASSERT_NE(d.hwnd, nullptr);
  EXPECT_EQ(d.texts.at(1),
            L"Pelinor Desktop (PelinorDesktop.exe) will be closed. Work that has not been saved in it may be lost. "
            L"Close it now?");
  ExpectWarningWithNoAsDefault(d);
  ASSERT_TRUE(PressKey(d.hwnd, VK_RETURN));
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(d.hwnd); }));
  EXPECT_FALSE(install::AppProcesses().empty());
  // Yes (Shift+Tab to it, Enter) ends it and the list shows it no more.
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Terminate All")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  d = WaitForDialog(p_->Id());
  ASSERT_NE(d.hwnd, nullptr);
  ASSERT_TRUE(FocusOn(d.hwnd, L"FXButton", L"No")) << Focused(d.hwnd);
  ASSERT_TRUE(PressKey(d.hwnd, VK_TAB, true));
  ASSERT_TRUE(FocusOn(d.hwnd, L"FXButton", L"Yes")) << Focused(d.hwnd);
  ASSERT_TRUE(PressKey(d.hwnd, VK_RETURN));
  ASSERT_TRUE(WaitFor([] { return install::AppProcesses().empty(); }));
  EXPECT_TRUE(WaitFor([&] { return WindowText(Descendants(form, L"FXLinearStringsList", true).at(0)).empty(); }));

  ASSERT_TRUE(PressKey(form, VK_TAB));
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Next")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_EQ(ReadFileBytes(uninstall::AppDataDir() + L"\\settings.json"), "{}") << "the unticked box keeps the data";
  ASSERT_TRUE(FocusOn(form, L"FXButton", L"Close")) << Focused(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  EXPECT_EQ(p_->Wait(), 0u);
}

using AccessKeys = ProgramWindowTest;

// The whole install with Alt and the underlined letters, nothing else.
TEST_F(AccessKeys, InstallerWithAccessKeysAlone) {
  HWND form = Start(InstallerExe(), L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  ASSERT_TRUE(WaitFor([&] { return FocusOf(form) != nullptr; }));
  ASSERT_TRUE(PressAltKey(form, 'T'));  // Only for &this user
  ASSERT_TRUE(WaitFor([&] { return IsChecked(FindControl(form, L"FXButton", L"Only for this user")); }));
  ASSERT_TRUE(PressAltKey(form, 'N'));
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(PressAltKey(form, 'N'));
  ASSERT_TRUE(WaitForPage(form, L"Page_License"));
  ASSERT_TRUE(PressAltKey(form, 'A'));  // &Agree
  ASSERT_TRUE(WaitFor([&] { return IsChecked(FindControl(form, L"FXRadioButton", L"Agree")); }));
  ASSERT_TRUE(PressAltKey(form, 'N'));
  ASSERT_TRUE(WaitForPage(form, L"Page_Settings"));
  ASSERT_TRUE(PressAltKey(form, 'D'));  // &Desktop: no desktop shortcut
  ASSERT_TRUE(WaitFor([&] { return !IsChecked(FindControl(form, L"FXCheckBox", L"Desktop")); }));
  // Previous and back again keep the choice.
  ASSERT_TRUE(PressAltKey(form, 'P'));
  ASSERT_TRUE(WaitForPage(form, L"Page_License"));
  ASSERT_TRUE(PressAltKey(form, 'N'));
  ASSERT_TRUE(WaitForPage(form, L"Page_Settings"));
  ASSERT_TRUE(PressAltKey(form, 'N'));
  ASSERT_TRUE(WaitForPage(form, L"Page_Ready"));
  ASSERT_TRUE(PressAltKey(form, 'I'));  // &Install
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  EXPECT_TRUE(FileExists(install::UserInstallDir() + L"PelinorDesktop.exe"));
  EXPECT_FALSE(FileExists(install::UserDesktopLink()));
  ASSERT_TRUE(PressAltKey(form, 'C'));  // &Close
  EXPECT_EQ(p_->Wait(), 0u);
}

// Enter on a focused install-type card picks it and goes on.
TEST_F(AccessKeys, EnterOnACardPicksItAndGoesOn) {
  HWND form = Start(InstallerExe(), L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  ASSERT_TRUE(WaitForFocus(form, [](HWND f) { return ShownText(f) == L"All users installation"; }));
  // The arrows go from card to card without choosing.
  ASSERT_TRUE(PressKey(form, VK_RIGHT));
  ASSERT_TRUE(WaitForFocus(form, [](HWND f) { return ShownText(f) == L"Only for this user"; }));
  EXPECT_FALSE(IsChecked(FocusOf(form)));
  HWND card = FocusOf(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome")) << "no message, no staying: " << Narrow(VisiblePage(form));
  EXPECT_TRUE(IsChecked(card));
  EXPECT_EQ(FindTopWindow(p_->Id(), L"FXDialogForm"), nullptr);
  ASSERT_TRUE(QuitWindow(p_->Id()));
}

// In a question: the arrows go from answer to answer, and the answers' letters answer.
TEST_F(AccessKeys, DialogAnswersByLetterAndArrows) {
  HWND form = Start(InstallerExe(), L"--language en --user");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(WaitFor([&] { return FocusOf(form) != nullptr; }));
  HWND focus = FocusOf(form);
  ASSERT_TRUE(PressKey(form, VK_ESCAPE));
  Dialog d = WaitForDialog(p_->Id());
  ASSERT_NE(d.hwnd, nullptr);
  HWND yes = DialogButton(d, IDYES), no = DialogButton(d, IDNO);
  ASSERT_TRUE(yes && no);
  EXPECT_EQ(ShownText(yes), L"Yes");
  ASSERT_TRUE(WaitFor([&] { return FocusOf(d.hwnd) == no; }));
  ASSERT_TRUE(PressKey(d.hwnd, VK_LEFT));
  ASSERT_TRUE(WaitFor([&] { return FocusOf(d.hwnd) == yes; })) << Narrow(ShownText(FocusOf(d.hwnd)));
  ASSERT_TRUE(PressKey(d.hwnd, VK_RIGHT));
  ASSERT_TRUE(WaitFor([&] { return FocusOf(d.hwnd) == no; }));
  ASSERT_TRUE(PressKey(d.hwnd, VK_LEFT));
  ASSERT_TRUE(WaitFor([&] { return FocusOf(d.hwnd) == yes; }));
  // N answers No although Yes has the focus.
  ASSERT_TRUE(PressKey(d.hwnd, 'N'));
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(d.hwnd); }));
  EXPECT_TRUE(WaitForPage(form, L"Page_Welcome"));
  EXPECT_TRUE(WaitForFocus(form, [&](HWND f) { return f == focus; }));
  // Y answers Yes.
  ASSERT_TRUE(PressKey(form, VK_ESCAPE));
  d = WaitForDialog(p_->Id());
  ASSERT_NE(d.hwnd, nullptr);
  ASSERT_TRUE(WaitFor([&] { return FocusOf(d.hwnd) != nullptr; }));
  ASSERT_TRUE(PressKey(d.hwnd, 'Y'));
  EXPECT_EQ(p_->Wait(), 0u);
}

// The uninstaller by its letters: keep the data, uninstall, close.
TEST_F(AccessKeys, UninstallerWithAccessKeysAlone) {
  const RunResult installed = RunThroughCmd(InstallerExe(), L"--silent --user");
  ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  ::SHCreateDirectoryExW(nullptr, uninstall::AppDataDir().c_str(), nullptr);
  WriteFileBytes(uninstall::AppDataDir() + L"\\settings.json", "{}");
  HWND form = Start(UninstallerExe(), L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(WaitFor([&] { return FocusOf(form) != nullptr; }));
  ASSERT_TRUE(PressAltKey(form, 'R'));  // &Remove program settings and data
  ASSERT_TRUE(WaitFor([&] { return !IsChecked(FindControl(form, L"FXCheckBox", L"Remove program settings and data")); }));
  ASSERT_TRUE(PressAltKey(form, 'U'));  // &Uninstall
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  EXPECT_FALSE(DirectoryExists(install::UserInstallDir()));
  EXPECT_EQ(ReadFileBytes(uninstall::AppDataDir() + L"\\settings.json"), "{}");
  ASSERT_TRUE(PressAltKey(form, 'C'));  // &Close
  EXPECT_EQ(p_->Wait(), 0u);
}

using Licence = ProgramWindowTest;

// Next is off until Agree is chosen (Enter and Alt+N do nothing meanwhile); the text keeps its
// place and its selection when Shift+Tab brings the focus back.
TEST_F(Licence, NextWaitsForAgreeAndTheTextKeepsItsPlace) {
  HWND form = Start(InstallerExe(), L"--language en --user");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  ASSERT_TRUE(WaitFor([&] { return FocusOf(form) != nullptr; }));
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(WaitForPage(form, L"Page_License"));
  HWND next = FindControl(form, L"FXButton", L"Next");
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(::IsWindowEnabled(next));
  ASSERT_TRUE(WaitForFocus(form, [](HWND f) { return ClassOf(::GetParent(f)) == L"FXTextArea"; }));
  HWND text = FocusOf(form);
  ASSERT_TRUE(PressKey(form, VK_RETURN));
  ASSERT_TRUE(PressAltKey(form, 'N'));
  ::Sleep(300);
  EXPECT_EQ(VisiblePage(form), L"Page_License");
  EXPECT_EQ(FindTopWindow(p_->Id(), L"FXDialogForm"), nullptr) << "no message: Next is off";

  // Down a few pages, then a selection of a few characters there.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(PressKey(form, VK_NEXT));
  ASSERT_TRUE(PressKey(form, VK_RIGHT, true));
  ASSERT_TRUE(PressKey(form, VK_RIGHT, true));
  DWORD start = 0, end = 0;
  ::SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const LRESULT firstLine = ::SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0);
  ASSERT_GT(firstLine, 0) << "the text did not scroll";
  ASSERT_GT(end, start) << "no selection";

  ASSERT_TRUE(PressKey(form, VK_TAB));
  ASSERT_TRUE(WaitForFocus(form, [](HWND f) { return ShownText(f) == L"Agree"; }));
  ASSERT_TRUE(PressKey(form, VK_TAB, true));
  ASSERT_TRUE(WaitForFocus(form, [&](HWND f) { return f == text; }));
  DWORD start2 = 0, end2 = 0;
  ::SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start2), reinterpret_cast<LPARAM>(&end2));
  EXPECT_EQ(start2, start);
  EXPECT_EQ(end2, end);
  EXPECT_EQ(::SendMessageW(text, EM_GETFIRSTVISIBLELINE, 0, 0), firstLine);

  // Agree turns Next on; Disagree off again.
  ASSERT_TRUE(PressAltKey(form, 'A'));
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(next) != FALSE; }));
  ASSERT_TRUE(PressAltKey(form, 'D'));
  ASSERT_TRUE(WaitFor([&] { return !::IsWindowEnabled(next); }));
  ASSERT_TRUE(PressAltKey(form, 'A'));
  ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(next) != FALSE; }));
  ASSERT_TRUE(PressAltKey(form, 'N'));
  ASSERT_TRUE(WaitForPage(form, L"Page_Settings"));
  ASSERT_TRUE(QuitWindow(p_->Id()));
}

}  // namespace
}  // namespace e2e
