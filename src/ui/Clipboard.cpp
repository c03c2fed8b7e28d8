#include "ui/Clipboard.h"

#include <cstring>

#include "system/Handle_win.h"

namespace vexa {

bool CopyTextToClipboard(HWND owner, const std::u16string& text) {
  if (!::OpenClipboard(owner)) return false;
  const tvr::ScopeExit close([] { ::CloseClipboard(); });
  ::EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(char16_t);
  tvr::UniqueGlobal memory(::GlobalAlloc(GMEM_MOVEABLE, bytes));
  if (!memory) return false;
  void* p = ::GlobalLock(memory.get());
  if (!p) return false;
  std::memcpy(p, text.c_str(), bytes);
  ::GlobalUnlock(memory.get());
  if (!::SetClipboardData(CF_UNICODETEXT, memory.get())) return false;
  memory.release();  // the clipboard owns it once it accepted it
  return true;
}

}  // namespace vexa
