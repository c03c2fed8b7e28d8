#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <thread>

#include "ui/Clipboard.h"
#include "ui_test_support.h"

namespace {

// Read on another thread: a clipboard this thread left open would refuse it there.
std::wstring ClipboardTextElsewhere() {
  std::wstring text = L"<not read>";
  std::thread reader([&text] { text = uitest::ClipboardText(); });
  reader.join();
  return text;
}

TEST(UiClipboard, TextIsPastedBackWholeAndTheClipboardIsLeftClosed) {
  // The empty text after another: a copy that changed nothing would paste the one before.
  const std::u16string cases[] = {
      u"Pelinor 1.0.4.0",
      u"",
      u"Größe: 日本語 \U0001F600\r\nsecond line",
  };
  for (const std::u16string& text : cases) {
    ASSERT_TRUE(vexa::CopyTextToClipboard(nullptr, text));
    EXPECT_EQ(ClipboardTextElsewhere(), std::wstring(text.begin(), text.end()));
  }
}

TEST(UiClipboard, ACopyReplacesWhatTheClipboardHeld) {
  // A format of this test's own, which nothing converts to or from.
  const UINT own = ::RegisterClipboardFormatW(L"TavsClipboardTestData");
  ASSERT_NE(own, 0u);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HGLOBAL other = ::GlobalAlloc(GMEM_MOVEABLE, 4);
  ASSERT_NE(other, nullptr);
  ASSERT_NE(::SetClipboardData(own, other), nullptr);
  ::CloseClipboard();
  ASSERT_TRUE(::IsClipboardFormatAvailable(own));
  ASSERT_TRUE(vexa::CopyTextToClipboard(nullptr, u"sheet"));
  EXPECT_EQ(ClipboardTextElsewhere(), L"sheet");
  EXPECT_FALSE(::IsClipboardFormatAvailable(own));
}

}  // namespace
