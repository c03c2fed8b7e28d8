// The wizard frame both windows share: what a page change does to the window and the focus.

#include <gtest/gtest.h>

#include "setup/WizardFrame.h"
#include "ui/Checkbox.h"
#include "ui_test_support.h"

using namespace vexa;

namespace {

void Press(UINT key) {
  MSG down{::GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
  if (!PreTranslateToolkitMessage(down)) ::DispatchMessageW(&down);
  MSG up{::GetFocus(), WM_KEYUP, key, 0, 0, {}};
  if (!PreTranslateToolkitMessage(up)) ::DispatchMessageW(&up);
}

TEST(UiWizardFrame, PageChangesKeepTheFocusInTheWindowAndAHiddenWindowHidden) {
  setup::TWizardFrame frame(u"Frame");
  FXLayout* first = frame.AddPage(1, u"Page_First");
  frame.AddHeading(first, u"First", 58, 8);
  FXLayout* second = frame.AddPage(2, u"Page_Second");
  frame.AddHeading(second, u"Second", 58, 8);
  auto* option = new FXCheckBox(second, u"Option");
  option->SetBounds(10, 60, 200, 30);
  frame.SetNavigation(true, true, true, true, u"Next");

  // Freezing the drawing of a hidden window used to show it, at its first place.
  frame.SwitchToPage(1, 0);
  EXPECT_FALSE(::IsWindowVisible(frame.Handle()));
  frame.CenterOnScreen();
  frame.Show();
  // A page without controls of its own: Next has the focus.
  ASSERT_TRUE(uitest::PumpUntil(2000, [&] { return ::GetFocus() == frame.Navigation_Next->Handle(); }))
      << uitest::ClassOf(::GetFocus());

  // During the slide both buttons are off; the focus waits on the window, never nowhere.
  frame.SwitchToPage(2, 1);
  ASSERT_TRUE(uitest::PumpUntil(1000, [&] { return !frame.Navigation_Next->Enabled(); })) << "no slide";
  EXPECT_NE(::GetFocus(), nullptr);
  ASSERT_TRUE(uitest::PumpUntil(2000, [&] { return ::GetFocus() == option->Handle(); }))
      << uitest::ClassOf(::GetFocus());

  // Tab order: the page, then Previous, Next, Cancel, the info and the language button.
  const HWND order[] = {frame.Navigation_Previous->Handle(), frame.Navigation_Next->Handle(),
                        frame.Navigation_Cancel->Handle(), frame.Navigation_Info->Handle(),
                        frame.FXButton2->Handle(), option->Handle()};
  for (HWND expected : order) {
    Press(VK_TAB);
    EXPECT_EQ(::GetFocus(), expected) << uitest::WindowText(::GetFocus());
  }
}

}  // namespace
