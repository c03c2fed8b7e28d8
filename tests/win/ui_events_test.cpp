#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/Button.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Image.h"
#include "ui/ThemeManager.h"
#include "ui_test_support.h"

using namespace vexa;
using uitest::ClipboardText;
using uitest::Descendants;
using uitest::WindowText;

namespace {

std::unique_ptr<FXForm> ShownForm() {
  FXFormCreateArgs args;
  args.ClientWidth = 500;
  args.ClientHeight = 300;
  auto form = std::make_unique<FXForm>(args);
  form->QuitOnClose = false;
  form->Show();
  return form;
}

TEST(UiEvents, ExceptionInAHandlerShowsTheApplicationErrorDialog) {
  auto form = ShownForm();
  auto* button = new FXButton(form.get(), u"Fail");
  button->OnClick = [](FXControl*) { throw std::runtime_error("Could not read the licence."); };
  for (bool halt : {true, false}) {
    ThemeManager().ExceptionDisplayHalt = halt;
    std::vector<std::wstring> captions, texts;
    uitest::DialogAnswer answer([&](HWND d) {
      for (HWND b : Descendants(d, L"FXButton")) captions.push_back(WindowText(b));
      for (HWND t : Descendants(d, L"FXTextBox")) texts.push_back(WindowText(t));
      for (HWND b : Descendants(d, L"FXButton"))
        if (WindowText(b) == L"Copy") ::PostMessageW(b, BM_CLICK, 0, 0);
    });
    ::SendMessageW(button->Handle(), BM_CLICK, 0, 0);  // returns after the dialog closed
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"Application error", L"Could not read the licence."}));
    if (halt) EXPECT_EQ(captions, (std::vector<std::wstring>{L"Close", L"Copy", L"Halt"}));
    else EXPECT_EQ(captions, (std::vector<std::wstring>{L"Close", L"Copy"}));
    EXPECT_EQ(ClipboardText(), L"Could not read the licence.");
  }
  ThemeManager().ExceptionDisplayHalt = true;
}

// Halt, confirmed, ends the message loops and leaves the process to the program's main: the
// test's own queue gets the WM_QUIT, and the test goes on running.
TEST(UiEvents, HaltInTheApplicationErrorDialogEndsTheMessageLoopsNotTheProcess) {
  auto form = ShownForm();
  auto* button = new FXButton(form.get(), u"Fail");
  button->OnClick = [](FXControl*) { throw std::runtime_error("Could not read the licence."); };
  ThemeManager().ExceptionDisplayHalt = true;
  // Ending the process here would end the test with exit code 0, which reads as a pass: an end
  // during the click ends it with 99 instead.
  static bool clicking = false;
  static const int registered = std::atexit([] {
    if (clicking) std::_Exit(99);
  });
  (void)registered;
  static std::vector<std::wstring> clicked;
  static HWND answeredDialog = nullptr;
  clicked.clear();
  answeredDialog = nullptr;
  // The error dialog, then the question it asks: one click each.
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND d = uitest::VisibleDialog();
    if (!d || d == answeredDialog) return;
    for (HWND b : Descendants(d, L"FXButton")) {
      std::wstring caption = WindowText(b);
      caption.erase(std::remove(caption.begin(), caption.end(), L'&'), caption.end());
      if (caption != L"Halt" && caption != L"Yes") continue;
      answeredDialog = d;
      clicked.push_back(caption);
      ::PostMessageW(b, BM_CLICK, 0, 0);
      return;
    }
  });
  clicking = true;
  ::SendMessageW(button->Handle(), BM_CLICK, 0, 0);  // returns after both dialogs closed
  clicking = false;
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(clicked, (std::vector<std::wstring>{L"Halt", L"Yes"}));
  MSG quit{};
  ASSERT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 0u);
  EXPECT_TRUE(::IsWindow(form->Handle()));
}

TEST(UiEvents, DropdownButtonOpensItsMenuBelowItself) {
  auto form = ShownForm();
  auto* language = new FXButton(form.get(), u"", FXButtonKind::Dropdown);
  language->SetBounds(30, 200, 70, 35);
  FXPopupMenu menu;
  language->DropDown = &menu;
  POINT asked{};
  int opened = 0;
  menu.OnBeforePopup = [&](FXPopupMenu* m, bool& canPopup, POINT& p) {
    ++opened;
    asked = p;
    canPopup = false;  // the test only looks at where it would open
    m->Items.Clear();
    m->Items.AddNew()->Text = u"Deutsch";
  };
  ::SendMessageW(language->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(menu.MinimumWidth, 70);
  RECT r;
  ::GetWindowRect(language->Handle(), &r);
  EXPECT_EQ(asked.x, r.left);
  EXPECT_EQ(asked.y, r.top + language->S(35 + 5));
  int clicked = -1;
  menu.Items[0]->Tag = 4;
  menu.Items[0]->OnClick = [&](FXPopupItem* item) { clicked = static_cast<int>(item->Tag); };
  menu.ClickItem(0);
  EXPECT_EQ(clicked, 4);

  // Opened for real, the drawn items still carry their text, as the menu's string and in the
  // block screen readers look for at the start of an owner-drawn item's data.
  menu.OnBeforePopup = [](FXPopupMenu* m, bool&, POINT&) {
    m->Items.Clear();
    m->Items.AddNew()->Text = u"Deutsch";
    m->Items.AddNew()->Text = u"English";
  };
  static std::vector<std::wstring> strings, readerTexts;
  strings.clear();
  readerTexts.clear();
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) {
    HWND popup = ::FindWindowW(L"#32768", nullptr);
    if (!popup || !::IsWindowVisible(popup) || !strings.empty()) return;
    HMENU h = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
    for (int i = 0; i < ::GetMenuItemCount(h); ++i) {
      wchar_t text[64] = {};
      ::GetMenuStringW(h, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      strings.push_back(text);
      MENUITEMINFOW info{sizeof(info)};
      info.fMask = MIIM_DATA | MIIM_FTYPE;
      ::GetMenuItemInfoW(h, static_cast<UINT>(i), TRUE, &info);
      const auto* reader = reinterpret_cast<const MSAAMENUINFO*>(info.dwItemData);
      const bool drawn = (info.fType & MFT_OWNERDRAW) != 0;
      readerTexts.push_back(drawn && reader && reader->dwMSAASignature == static_cast<DWORD>(MSAA_MENU_SIG)
                                ? std::wstring(reader->pszWText, reader->cchWText)
                                : L"?");
    }
    ::EndMenu();
  });
  ::SendMessageW(language->Handle(), BM_CLICK, 0, 0);
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(strings, (std::vector<std::wstring>{L"Deutsch", L"English"}));
  EXPECT_EQ(readerTexts, (std::vector<std::wstring>{L"Deutsch", L"English"}));
}

std::vector<uint8_t> SmallPng() {
  EnsureGdiPlus();
  Gdiplus::Bitmap bmp(12, 7, PixelFormat32bppARGB);
  UINT count = 0, size = 0;
  Gdiplus::GetImageEncodersSize(&count, &size);
  std::vector<BYTE> buffer(size);
  auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
  Gdiplus::GetImageEncoders(count, size, codecs);
  CLSID png{};
  for (UINT i = 0; i < count; ++i)
    if (wcscmp(codecs[i].MimeType, L"image/png") == 0) png = codecs[i].Clsid;
  IStream* stream = nullptr;
  ::CreateStreamOnHGlobal(nullptr, TRUE, &stream);
  bmp.Save(stream, &png, nullptr);
  HGLOBAL mem = nullptr;
  ::GetHGlobalFromStream(stream, &mem);
  const auto* p = static_cast<const uint8_t*>(::GlobalLock(mem));
  std::vector<uint8_t> bytes(p, p + ::GlobalSize(mem));
  ::GlobalUnlock(mem);
  stream->Release();
  return bytes;
}

TEST(UiEvents, PictureLoadsPngAndRefusesOtherBytes) {
  auto form = ShownForm();
  auto* logo = new CImage(form.get());
  logo->LoadFromStream(SmallPng());
  EXPECT_EQ(logo->PictureWidth(), 12);
  EXPECT_EQ(logo->PictureHeight(), 7);
  EXPECT_THROW(logo->LoadFromStream({'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}), std::runtime_error);
  EXPECT_EQ(logo->PictureWidth(), 12);  // the old picture stays
  int downs = 0;
  logo->OnMouseDown = [&](CImage*, int, int) { ++downs; };
  ::SendMessageW(logo->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  ::SendMessageW(logo->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(downs, 1);
}

}  // namespace
