#include <gtest/gtest.h>

#include <string>

#include "system/Text.h"
#include "system/WinText_win.h"
#include "ui/Dialogs.h"
#include "ui/ThemeManager.h"
#include "ui_test_support.h"

using namespace vexa;
using uitest::Descendants;
using uitest::WindowText;

namespace {

using B = TMsgDlgBtn;

TEST(UiDialogs, ButtonsAnswerThroughWindowMessages) {
  struct Case {
    TMsgDlgButtons buttons;
    std::vector<std::wstring> captions;  // left to right
    std::wstring click;
    int result;
  };
  const Case cases[] = {
      {{B::mbOK}, {L"OK"}, L"OK", 1},
      {{B::mbYes, B::mbNo}, {L"Yes", L"No"}, L"Yes", 6},
      {{B::mbYes, B::mbNo}, {L"Yes", L"No"}, L"No", 7},
      {{B::mbYes, B::mbNo, B::mbCancel}, {L"Yes", L"No", L"Cancel"}, L"Yes", 6},
      {{B::mbYes, B::mbNo, B::mbCancel}, {L"Yes", L"No", L"Cancel"}, L"No", 7},
      {{B::mbYes, B::mbNo, B::mbCancel}, {L"Yes", L"No", L"Cancel"}, L"Cancel", 2},
      {{B::mbNo, B::mbCancel}, {L"No", L"Cancel"}, L"Cancel", 2},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> seen;
    std::wstring title;
    uitest::DialogAnswer answer([&](HWND dialog) {
      for (HWND b : Descendants(dialog, L"FXButton")) seen.push_back(WindowText(b));
      for (HWND t : Descendants(dialog, L"FXTextBox")) title += WindowText(t) + L"|";
      for (HWND b : Descendants(dialog, L"FXButton"))
        if (WindowText(b) == c.click) ::PostMessageW(b, BM_CLICK, 0, 0);
    });
    const int result = ShowMessageDialog(u"Question title", u"Question text", c.buttons);
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(seen, c.captions) << c.buttons.Mask();
    EXPECT_EQ(title, L"Question title|Question text|");
    EXPECT_EQ(result, c.result) << c.buttons.Mask() << " " << std::string(c.click.begin(), c.click.end());
  }
}

TEST(UiDialogs, CaptionsAreCopiedWhenTheDialogIsCreated) {
  const TButtonLabelsArray saved = DialogButtonLabels;
  DialogButtonLabels[static_cast<int>(B::mbYes)] = u"Ja";
  DialogButtonLabels[static_cast<int>(B::mbNo)] = u"Nein";
  FXModalDialog dialog;  // takes "Ja"/"Nein" now
  DialogButtonLabels = saved;
  dialog.Title = u"Frage";
  dialog.Buttons = {B::mbYes, B::mbNo};
  std::vector<std::wstring> seen;
  uitest::DialogAnswer answer([&](HWND d) {
    for (HWND b : Descendants(d, L"FXButton")) seen.push_back(WindowText(b));
    ::PostMessageW(Descendants(d, L"FXButton").back(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(dialog.Execute(), mrNo);
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"Ja", L"Nein"}));
}

TEST(UiDialogs, IconDialogReturnsTheButtonIndexAndCentresWithoutParent) {
  FXIconDialog dialog;
  dialog.Title = u"Application error";
  dialog.Text = u"Something failed.";
  dialog.Kind = FXDialogKind::Error;
  dialog.AddButton(u"Close", u"", true, 0);
  dialog.AddButton(u"Copy", u"\uE8C8", false, 1);
  dialog.AddButton(u"Halt", u"\uECE4", false, 2);
  dialog.RemoveButton(2);
  RECT where{};
  int buttons = 0;
  uitest::DialogAnswer answer([&](HWND d) {
    ::GetWindowRect(d, &where);
    const auto list = Descendants(d, L"FXButton");
    buttons = static_cast<int>(list.size());
    for (HWND b : list)
      if (WindowText(b) == L"Copy") ::PostMessageW(b, BM_CLICK, 0, 0);
  });
  EXPECT_EQ(dialog.Execute(), 1);
  EXPECT_EQ(dialog.ClickedTag(), 1);
  EXPECT_EQ(buttons, 2);
  // No parent: centred on the work area of the screen.
  MONITORINFO mi{sizeof(mi)};
  ::GetMonitorInfoW(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi);
  EXPECT_NEAR((where.left + where.right) / 2, (mi.rcWork.left + mi.rcWork.right) / 2, 2);
  EXPECT_NEAR((where.top + where.bottom) / 2, (mi.rcWork.top + mi.rcWork.bottom) / 2, 2);
}

TEST(UiDialogs, ParentedDialogIsCentredOverTheMainWindow) {
  FXFormCreateArgs args;
  args.ClientWidth = 700;
  args.ClientHeight = 450;
  FXForm main(args);
  ::SetWindowPos(main.Handle(), nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  main.Show();
  RECT parent{}, where{};
  ::GetWindowRect(main.Handle(), &parent);
  bool ownerDisabled = false;
  HWND activeAfterClick = nullptr, dialog = nullptr;
  uitest::DialogAnswer answer([&](HWND d) {
    dialog = d;
    ::GetWindowRect(d, &where);
    ownerDisabled = !::IsWindowEnabled(main.Handle());
    // Another window takes the activation; a click on the dimmed window brings the dialog back.
    HWND other = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                   nullptr);
    ::SetActiveWindow(other);
    HWND smoke = ::FindWindowExW(nullptr, nullptr, L"FXSmoke", nullptr);
    while (smoke && !::IsWindowVisible(smoke)) smoke = ::FindWindowExW(nullptr, smoke, L"FXSmoke", nullptr);
    if (smoke) ::SendMessageW(smoke, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    activeAfterClick = ::GetActiveWindow();
    ::DestroyWindow(other);
    ::PostMessageW(Descendants(d, L"FXButton").front(), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(ShowMessageDialog(u"Title", u"Text", {B::mbOK}), mrOk);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(activeAfterClick, dialog) << "a click on the dimmed window activates the dialog";
  EXPECT_TRUE(::IsWindowEnabled(main.Handle()));
  EXPECT_NEAR((where.left + where.right) / 2, (parent.left + parent.right) / 2, 2);
  EXPECT_NEAR((where.top + where.bottom) / 2, (parent.top + parent.bottom) / 2, 2);
}

TEST(UiDialogs, EnterAndEscapeAnswerAsAMessageBox) {
  // Keys posted to the focused button go through the dialog manager, as typed keys do.
  struct Case {
    TMsgDlgButtons buttons;
    UINT key;
    TModalResult expected;
  };
  const Case cases[] = {
      {{B::mbYes, B::mbNo, B::mbCancel}, VK_RETURN, mrYes}, {{B::mbYes, B::mbNo, B::mbCancel}, VK_ESCAPE, mrCancel},
      {{B::mbYes, B::mbNo}, VK_ESCAPE, mrNo},               {{B::mbOK}, VK_ESCAPE, mrOk},
      {{B::mbOK}, VK_RETURN, mrOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key == VK_RETURN ? "Enter" : "Escape");
    std::wstring focusedAtStart;
    uitest::DialogAnswer answer([&](HWND) {
      focusedAtStart = uitest::WindowText(::GetFocus());
      ::PostMessageW(::GetFocus(), WM_KEYDOWN, c.key, 0);
    });
    EXPECT_EQ(ShowMessageDialog(u"Title", u"Text", c.buttons), c.expected);
    // The dialog opens with the focus on its default button.
    EXPECT_EQ(focusedAtStart, c.buttons.Contains(B::mbYes) ? L"Yes" : L"OK");
  }
}

// The gallery program lies next to the test program.
std::wstring GalleryPath() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self);
  dir.resize(dir.find_last_of(L"\\/") + 1);
  return dir + L"vexa_gallery.exe";
}

TEST(UiDialogs, FatalErrorFromCmdPrintsAndExitsWithItsCode) {
  const std::wstring gallery = GalleryPath();
  ASSERT_NE(::GetFileAttributesW(gallery.c_str()), INVALID_FILE_ATTRIBUTES) << "build vexa_gallery first";
  wchar_t temp[MAX_PATH];
  ::GetTempPathW(MAX_PATH, temp);
  const std::wstring script = std::wstring(temp) + L"ui_fatal_test.cmd";
  const std::wstring output = std::wstring(temp) + L"ui_fatal_test.txt";
  {
    const std::string exe = tvr::Utf16ToUtf8(tvr::FromW(gallery));
    const std::string body =
        "@\"" + exe + "\" --fatal \"Setup cannot continue: disk full\" 7\r\n@exit /b %errorlevel%\r\n";
    HANDLE f = ::CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(f, body.data(), static_cast<DWORD>(body.size()), &written, nullptr);
    ::CloseHandle(f);
  }
  SECURITY_ATTRIBUTES sa{sizeof(sa), nullptr, TRUE};
  HANDLE out = ::CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(out, INVALID_HANDLE_VALUE);
  STARTUPINFOW si{sizeof(si)};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi{};
  std::wstring cmd = L"cmd.exe /c \"" + script + L"\"";
  ASSERT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi));
  ::CloseHandle(out);
  ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  std::string printed;
  HANDLE in = ::CreateFileW(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (in != INVALID_HANDLE_VALUE) {
    char buf[4096];
    DWORD got = 0;
    while (::ReadFile(in, buf, sizeof(buf), &got, nullptr) && got) printed.append(buf, got);
    ::CloseHandle(in);
  }
  EXPECT_EQ(code, 7u);
  EXPECT_NE(printed.find("Setup cannot continue: disk full"), std::string::npos) << printed;
  ::DeleteFileW(script.c_str());
  ::DeleteFileW(output.c_str());
}

}  // namespace
