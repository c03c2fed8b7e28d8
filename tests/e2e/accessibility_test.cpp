// What a screen reader learns about every page of both windows, asked from this process as a
// screen reader asks (AccessibleObjectFromWindow on each control's window).

#include <gtest/gtest.h>

#include <oleacc.h>
#include <shlobj.h>

#include <optional>

#include "Harness.h"
#include "install_helpers.h"
#include "uninstall_helpers.h"
#include "window_test.h"
#include "wizard_gui.h"
#include "ui/logic/AccessKeys.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using namespace e2e::gui;

std::string Narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

bool IsEdit(HWND h) { return h && _wcsicmp(ClassOf(h).c_str(), L"Edit") == 0; }

// A captioned choice tells its access key as Alt and the letter.
void ExpectAccessKeyShortcut(const Accessible& a, const std::wstring& caption, const std::string& what) {
  const char16_t key = vexa::AccessKeyOf(std::u16string(caption.begin(), caption.end()));
  ASSERT_NE(key, 0) << what << ": no access key";
  EXPECT_EQ(a.keyboardShortcut, std::wstring(L"Alt+") + static_cast<wchar_t>(key)) << what;
}

// Checks every visible control of the window against what its class and its messages say;
// counts them into checked.
void CheckControls(HWND root, const std::string& where, int& checked) {
  for (HWND h : Descendants(root, nullptr, true)) {
    const std::wstring cls = ClassOf(h);
    const std::wstring text = WindowText(h);
    const Accessible a = ReadAccessible(h);
    const std::string what = where + ": " + Narrow(cls) + " \"" + Narrow(text) + "\"";
    if (IsEdit(h)) continue;  // read through its FXEdit or FXTextArea below
    if ((cls == L"FXLayout" && text.rfind(L"Page_", 0) != 0) || cls == L"FXScrollLayout") continue;  // containers
    ASSERT_TRUE(a.found) << what;
    ++checked;
    // The system edit inside an FXEdit or FXTextArea holds the focus for it.
    HWND focus = FocusOf(root);
    const bool focused = focus == h || (IsEdit(focus) && ::GetParent(focus) == h);
    EXPECT_EQ((a.state & STATE_SYSTEM_FOCUSED) != 0, focused) << what;
    EXPECT_EQ((a.state & STATE_SYSTEM_UNAVAILABLE) != 0, !::IsWindowEnabled(h)) << what;
    if (cls == L"FXButton") {
      EXPECT_FALSE(a.name.empty()) << what << ": a button needs a name (its caption or its hint)";
      if (!text.empty()) {
        EXPECT_EQ(a.name, ShownText(h)) << what;
        ExpectAccessKeyShortcut(a, text, what);
      }
      EXPECT_TRUE(a.role == ROLE_SYSTEM_PUSHBUTTON || a.role == ROLE_SYSTEM_BUTTONMENU ||
                  a.role == ROLE_SYSTEM_RADIOBUTTON)
          << what << " role " << a.role;
      if (a.role == ROLE_SYSTEM_BUTTONMENU) {
        EXPECT_TRUE(a.state & STATE_SYSTEM_HASPOPUP) << what;
      }
      if (a.role == ROLE_SYSTEM_RADIOBUTTON) {
        EXPECT_EQ((a.state & STATE_SYSTEM_CHECKED) != 0, IsChecked(h)) << what;
      }
    } else if (cls == L"FXCheckBox" || cls == L"FXRadioButton") {
      EXPECT_EQ(a.name, ShownText(h)) << what;
      ExpectAccessKeyShortcut(a, text, what);
      EXPECT_EQ(a.role, cls == L"FXCheckBox" ? ROLE_SYSTEM_CHECKBUTTON : ROLE_SYSTEM_RADIOBUTTON) << what;
      EXPECT_EQ((a.state & STATE_SYSTEM_CHECKED) != 0, IsChecked(h)) << what;
    } else if (cls == L"FXTextBox") {
      EXPECT_EQ(a.role, ROLE_SYSTEM_STATICTEXT) << what;
      EXPECT_FALSE(a.name.empty()) << what;
    } else if (cls == L"FXEdit" || cls == L"FXTextArea") {
      EXPECT_EQ(a.role, ROLE_SYSTEM_TEXT) << what;
      EXPECT_FALSE(a.name.empty()) << what << ": a text field is named by its label";
      EXPECT_EQ(a.value, text) << what;
      EXPECT_EQ((a.state & STATE_SYSTEM_READONLY) != 0, cls == L"FXTextArea") << what;
      // The edit inside answers for the same control.
      HWND inner = ::FindWindowExW(h, nullptr, L"Edit", nullptr);
      const Accessible e = ReadAccessible(inner);
      EXPECT_EQ(e.name, a.name) << what;
      EXPECT_EQ(e.role, ROLE_SYSTEM_TEXT) << what;
    } else if (cls == L"FXProgress") {
      EXPECT_EQ(a.role, ROLE_SYSTEM_PROGRESSBAR) << what;
      EXPECT_FALSE(a.name.empty()) << what;
      // A running install moves the bar: the value lies between the texts read
      // before and after it.
      const std::wstring after = WindowText(h);
      ASSERT_FALSE(a.value.empty() || text.empty() || after.empty()) << what;
      EXPECT_EQ(a.value.back(), L'%') << what;
      const double value = std::stod(a.value);
      EXPECT_TRUE(value >= std::stod(text) && value <= std::stod(after))
          << what << " value " << Narrow(a.value) << " then " << Narrow(after);
    } else if (cls == L"FXLinearStringsList") {
      EXPECT_EQ(a.role, ROLE_SYSTEM_LIST) << what;
      EXPECT_FALSE(a.name.empty()) << what;
      std::vector<std::wstring> items;
      for (size_t start = 0; start < text.size();) {
        const size_t end = text.find(L"\r\n", start);
        items.push_back(text.substr(start, end - start));
        start = end == std::wstring::npos ? text.size() : end + 2;
      }
      EXPECT_EQ(a.childNames, items) << what;
    } else if (cls == L"FXLayout") {
      EXPECT_EQ(a.role, ROLE_SYSTEM_PROPERTYPAGE) << what;
      EXPECT_FALSE(a.name.empty()) << what << ": a page is named by its heading";
    } else if (cls == L"FXIconView" || cls == L"CImage" || cls == L"FXDialogIcon") {
      EXPECT_EQ(a.role, ROLE_SYSTEM_GRAPHIC) << what;
    } else {
      ADD_FAILURE() << what << ": a control class this test does not know";
    }
  }
}

class Accessibility : public ProgramWindowTest {
 protected:
  // Next (the right-most button of the strip), then every control of the page it leads to.
  void NextAndCheck(HWND form, const std::wstring& page) {
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowEnabled(NextButton(form)); }));
    Click(NextButton(form));
    ASSERT_TRUE(WaitForPage(form, page, 60s)) << Narrow(VisiblePage(form));
    Check(form, page);
  }
  void Check(HWND form, const std::wstring& page) {
    // The page has been announced by moving the focus into it.
    ASSERT_TRUE(WaitFor([&] { return FocusOf(form) != nullptr; })) << Narrow(page) << ": no focus";
    pages_ += 1;
    CheckControls(form, Narrow(page), controls_);
  }
  int pages_ = 0, controls_ = 0;
};

TEST_F(Accessibility, EveryPageOfTheInstallerTellsNameRoleAndState) {
  Process app(AppExe(), L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
  HWND form = Start(InstallerExe(), L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_InstallPick"));
  Check(form, L"Page_InstallPick");
  const Accessible window = ReadAccessible(form);
  EXPECT_EQ(window.name, L"Pelinor Desktop Installer");

  // The message dialog: its title names it, its message describes it.
  Click(NextButton(form));
  Dialog d = WaitForDialog(p_->Id());
  ASSERT_NE(d.hwnd, nullptr);
  const Accessible dialog = ReadAccessible(d.hwnd);
  EXPECT_EQ(dialog.role, ROLE_SYSTEM_DIALOG);
  EXPECT_EQ(dialog.name, L"Installation type");
  EXPECT_EQ(dialog.description, L"Please choose an installation type.");
  EXPECT_EQ(WindowText(d.hwnd), L"Installation type");
  CheckControls(d.hwnd, "install type message", controls_);
  ASSERT_TRUE(AnswerDialog(d, L"OK"));

  Click(FindControl(form, L"FXButton", L"Only for this user"));
  NextAndCheck(form, L"Page_Welcome");
  NextAndCheck(form, L"Page_Processes");
  install::EndAppProcesses();
  NextAndCheck(form, L"Page_License");
  Click(FindControl(form, L"FXRadioButton", L"Agree"));
  CheckControls(form, "Page_License, agreed", controls_);
  NextAndCheck(form, L"Page_Settings");
  NextAndCheck(form, L"Page_Ready");
  NextAndCheck(form, L"Page_Installing");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  Check(form, L"Page_Success");

  // The package sheet.
  Click(FindControl(form, L"FXButton", L""));
  HWND sheet = WaitForTopWindow(p_->Id(), L"FXDialogForm");
  ASSERT_NE(sheet, nullptr);
  ASSERT_TRUE(WaitFor([&] { return !WindowText(Descendants(sheet, L"FXTextArea", true).at(0)).empty(); }));
  EXPECT_EQ(ReadAccessible(sheet).name, L"Installer Package");
  CheckControls(sheet, "package sheet", controls_);
  ::PostMessageW(sheet, WM_CLOSE, 0, 0);
  ASSERT_TRUE(WaitFor([&] { return !::IsWindow(sheet); }));
  p_->Close();
  RecordProperty("pages", pages_);
  RecordProperty("controls", controls_);
  EXPECT_GE(pages_, 8);
}

TEST_F(Accessibility, EveryPageOfTheUninstallerTellsNameRoleAndState) {
  const RunResult installed = RunThroughCmd(InstallerExe(), L"--silent --user");
  ASSERT_EQ(installed.exitCode, 0u) << installed.output;
  ::SHCreateDirectoryExW(nullptr, uninstall::AppDataDir().c_str(), nullptr);
  Process app(install::UserInstallDir() + L"PelinorDesktop.exe", L"");
  ASSERT_TRUE(WaitFor([] { return !install::AppProcesses().empty(); }));
  HWND form = Start(UninstallerExe(), L"--language en");
  ASSERT_TRUE(WaitForPage(form, L"Page_Welcome"));
  Check(form, L"Page_Welcome");

  // The language button is named by its hint (its menu's items: UiEvents, in process).
  HWND language = nullptr;
  for (HWND b : Descendants(form, L"FXButton", true)) {
    if (WindowText(b).empty()) language = b;
  }
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(ReadAccessible(language).name, L"Language");

  NextAndCheck(form, L"Page_Processes");
  install::EndAppProcesses();
  NextAndCheck(form, L"Page_Uninstall");
  ASSERT_TRUE(WaitForPage(form, L"Page_Success", 60s));
  Check(form, L"Page_Success");
  p_->Close();
}

}  // namespace
}  // namespace e2e
