// The application-error dialog of the theme manager.

#include <exception>
#include <stdexcept>

#include "system/Text.h"
#include "system/WinText_win.h"
#include "ui/Clipboard.h"
#include "ui/Dialogs.h"
#include "ui/ThemeManager.h"

namespace vexa {

namespace {
// An exception_ptr can't be read directly, so it is thrown again to reach its message.
std::u16string MessageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return tvr::Utf8ToUtf16(e.what());
  } catch (...) {
    return u"Unknown exception.";
  }
}
}  // namespace

void FXThemeManager::ShowException(const std::exception& e) { ShowException(tvr::Utf8ToUtf16(e.what())); }

void FXThemeManager::ShowException(const std::u16string& message) {
  try {
    FXIconDialog dialog;
    dialog.Title = u"Application error";
    dialog.Text = message;
    dialog.Kind = FXDialogKind::Error;
    dialog.ButtonDynamicSizing = true;
    dialog.AddButton(u"Close", u"", true, 0);
    dialog.ButtonDefault = 0;
    dialog.ButtonCancel = 0;
    dialog.AddButton(u"Copy", u"\uE8C8", false, 1);
    if (ExceptionDisplayHalt) dialog.AddButton(u"Halt", u"\uECE4", false, 2);
    ::MessageBeep(MB_ICONHAND);
    const int index = dialog.Execute();
    if (index == 1) {
      CopyTextToClipboard(nullptr, message);
    } else if (index == 2) {
      FXModalDialog ask;
      ask.Parent = ActiveToolkitForm();
      ask.Title = u"Are you sure?";
      ask.Text = u"Are you sure you want to halt the application? Data may be lost or corrupted.";
      ask.Buttons = {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo};
      // The toolkit never ends the process: every message loop ends, the outermost returns 0 to
      // the program's main, and main ends the process.
      if (ask.Execute() == mrYes) ::PostQuitMessage(0);
    }
  } catch (const std::exception& second) {
    const std::u16string text = u"Could not display error.\r\n" + tvr::Utf8ToUtf16(second.what());
    ::MessageBoxW(nullptr, tvr::W(text), L"Error", MB_OK | MB_ICONERROR);
  }
}

void HandleEventException(std::exception_ptr error) {
  const std::u16string message = MessageOf(error);
  // An exception inside the error dialog itself must not show another one.
  static bool showing = false;
  if (showing || !ThemeManager().HandleApplicationExceptions) {
    ::MessageBoxW(nullptr, tvr::W(message), L"Error", MB_OK | MB_ICONERROR);
    return;
  }
  // The dialog's modal loop dispatches events, and their handlers may throw and come back here
  // while it is open. Those errors then take the message box above.
  showing = true;
  ThemeManager().ShowException(message);
  showing = false;
}

}  // namespace vexa
