#pragma once
// The toolkit's tooltip window (class "FXHint"), light or dark with the theme. One for the
// process; a control with a Hint shows it after the mouse rested on it.

#include <windows.h>

#include <string>

namespace vexa {

void ShowHint(HWND control, const std::u16string& text);
void HideHint();
// The window, when one was shown (tests read its text).
HWND HintWindow();

}  // namespace vexa
