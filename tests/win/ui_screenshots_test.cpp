#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ui/Graphics.h"

namespace {

std::wstring BinDir() {
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self);
  dir.resize(dir.find_last_of(L"\\/") + 1);
  return dir;
}

// The gallery saves the gallery window and every dialog kind, light and dark, at the display's
// scale, into bin\screenshots (kept as build artifacts).
TEST(UiScreenshots, GalleryAndDialogsInLightAndDark) {
  const std::wstring gallery = BinDir() + L"vexa_gallery.exe";
  ASSERT_NE(::GetFileAttributesW(gallery.c_str()), INVALID_FILE_ATTRIBUTES) << "build vexa_gallery first";
  const std::wstring dir = BinDir() + L"screenshots";
  std::wstring cmd = L"\"" + gallery + L"\" --screenshots \"" + dir + L"\"";
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(::CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(::WaitForSingleObject(pi.hProcess, 120000), WAIT_OBJECT_0);
  DWORD code = 1;
  ::GetExitCodeProcess(pi.hProcess, &code);
  ::CloseHandle(pi.hProcess);
  ::CloseHandle(pi.hThread);
  EXPECT_EQ(code, 0u);

  const UINT dpi = ::GetDpiForSystem();
  const std::wstring scale = std::to_wstring(dpi * 100 / 96);
  vexa::EnsureGdiPlus();
  COLORREF background[2] = {};
  for (int dark = 0; dark < 2; ++dark) {
    const std::wstring suffix = std::wstring(dark ? L"_dark_" : L"_light_") + scale + L".png";
    for (const wchar_t* name : {L"gallery", L"dialog_ok", L"dialog_yesno", L"dialog_yesnocancel", L"dialog_long",
                                L"dialog_icon", L"dialog_error"}) {
      const std::wstring file = dir + L"\\" + name + suffix;
      auto image = std::make_unique<Gdiplus::Bitmap>(file.c_str());
      ASSERT_EQ(image->GetLastStatus(), Gdiplus::Ok) << std::string(file.begin(), file.end());
      EXPECT_GE(image->GetWidth(), static_cast<UINT>(MulDiv(440, static_cast<int>(dpi), 96)));
      if (std::wstring(name) == L"gallery") {
        // A spot of plain form background near the bottom left.
        Gdiplus::Color c;
        image->GetPixel(6, image->GetHeight() - 6, &c);
        background[dark] = RGB(c.GetR(), c.GetG(), c.GetB());
      }
    }
  }
  EXPECT_EQ(background[0], RGB(0xF3, 0xF3, 0xF3));
  EXPECT_EQ(background[1], RGB(0x20, 0x20, 0x20));
}

}  // namespace
