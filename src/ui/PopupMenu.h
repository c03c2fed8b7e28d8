#pragma once
// Popup menus (the language menu). Items carry a text, a 64-bit Tag, a checked state and a click
// handler; the menu asks OnBeforePopup before it opens, which may rebuild the items.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vexa {

class FXPopupItem {
 public:
  std::u16string Text;
  int64_t Tag = 0;
  bool Checked = false;
  bool Enabled = true;
  std::u16string Glyph;  // icon-font glyph shown before the text (optional)
  std::function<void(FXPopupItem* sender)> OnClick;
};

class FXPopupItems {
 public:
  FXPopupItem* AddNew();
  void Clear() { items_.clear(); }
  int Count() const { return static_cast<int>(items_.size()); }
  FXPopupItem* operator[](int i) const { return items_[static_cast<size_t>(i)].get(); }

 private:
  std::vector<std::unique_ptr<FXPopupItem>> items_;
};

class FXPopupMenu {
 public:
  FXPopupItems Items;
  int MinimumWidth = 0;  // logical pixels
  // (sender, may pop up, point): clearing the flag cancels the opening.
  std::function<void(FXPopupMenu* sender, bool& canPopup, POINT& point)> OnBeforePopup;

  // Opens at a screen point, owned by the window; returns after the menu closed (and the
  // clicked item's OnClick ran).
  void PopupAtPoint(POINT screen, HWND owner);
  // The item a test or the keyboard picks without opening the menu.
  void ClickItem(int index);
};

}  // namespace vexa
