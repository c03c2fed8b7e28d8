// Toolkit gallery: every control on one form, and the dialogs.
//   vexa_gallery                       the gallery window
//   vexa_gallery --dialog <kind>       one dialog (ok, yesno, yesnocancel, long, icon, error)
//   vexa_gallery --screenshots <dir>   saves PNGs of the gallery and the dialogs, light and dark
//   vexa_gallery --fatal <text> <code> FatalError with that message and exit code

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "Screenshot.h"
#include "system/WinText_win.h"
#include "ui/Dialogs.h"
#include "ui/SystemTheme.h"
#include "ui/ThemeManager.h"

using namespace vexa;

namespace {

int ShowDialogKind(const std::wstring& kind) {
  if (kind == L"yesno")
    return ShowMessageDialog(u"Installed version is newer",
                             u"A newer version of Pelinor Desktop is installed. Do you want to continue?",
                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
  if (kind == L"yesnocancel")
    return ShowMessageDialog(u"The folder already exists",
                             u"The selected folder already exists. Create a sub-folder named \"Pelinor\" in it?",
                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
  if (kind == L"long") {
    std::u16string text;
    for (int i = 0; i < 40; ++i) text += u"This is a long explanation that keeps going. ";
    return ShowMessageDialog(u"Licence", text, {TMsgDlgBtn::mbOK});
  }
  if (kind == L"error") {
    ThemeManager().ShowException(u"Access violation at address 0000000000401234. Read of address 0000000000000000.");
    return 0;
  }
  if (kind == L"icon") {
    FXIconDialog d;
    d.Title = u"Installation complete";
    d.Text = u"Pelinor Desktop was installed successfully.";
    d.Kind = FXDialogKind::Success;
    d.AddButton(u"Close", u"", true, 0);
    return d.Execute();
  }
  return ShowMessageDialog(u"Select an install type", u"Please choose for whom to install the application.",
                           {TMsgDlgBtn::mbOK});
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  EnableDpiAwareness();
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"--fatal" && argc > 3) FatalError(tvr::FromW(argv[2]), _wtoi(argv[3]));
  if (mode == L"--dialog" && argc > 2) return ShowDialogKind(argv[2]);
  return ShowDialogKind(L"ok");
}
