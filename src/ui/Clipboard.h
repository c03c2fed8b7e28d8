#pragma once
// The clipboard, for the toolkit's dialogs and the programs' windows.

#include <windows.h>

#include <string>

namespace vexa {

// Puts text on the clipboard as Unicode text; false when the clipboard cannot be opened or
// refuses it.
bool CopyTextToClipboard(HWND owner, const std::u16string& text);

}  // namespace vexa
