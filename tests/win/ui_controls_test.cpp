#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "ui/AnimationComponent.h"
#include "ui/Button.h"
#include "ui/Checkbox.h"
#include "ui/Edit.h"
#include "ui/Forms.h"
#include "ui/Hint.h"
#include "ui/Layouts.h"
#include "ui/Lists.h"
#include "ui/Progress.h"
#include "ui/RadioButton.h"
#include "ui/TextBox.h"
#include "ui/ThemeManager.h"
#include "ui_test_support.h"

using namespace vexa;

namespace {

std::unique_ptr<FXForm> ShownForm(int w = 500, int h = 360) {
  FXFormCreateArgs args;
  args.ClientWidth = w;
  args.ClientHeight = h;
  auto form = std::make_unique<FXForm>(args);
  form->QuitOnClose = false;
  form->Show();
  return form;
}

TEST(UiControls, RadioButtonsWithTheSameParentExcludeEachOther) {
  auto form = ShownForm();
  auto* group = new FXLayout(form.get());
  auto* agree = new FXRadioButton(form.get(), u"Agree");
  auto* disagree = new FXRadioButton(form.get(), u"Disagree");
  auto* elsewhere = new FXRadioButton(group, u"Other group");
  elsewhere->SetChecked(true);

  ::SendMessageW(agree->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(::SendMessageW(agree->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendMessageW(disagree->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  ::SendMessageW(disagree->Handle(), BM_CLICK, 0, 0);
  EXPECT_FALSE(agree->Checked());
  EXPECT_TRUE(disagree->Checked());
  // By code, too.
  agree->SetChecked(true);
  EXPECT_FALSE(disagree->Checked());
  // Another parent is another group.
  EXPECT_TRUE(elsewhere->Checked());
  // A click on a checked radio button keeps it checked.
  ::SendMessageW(agree->Handle(), BM_CLICK, 0, 0);
  EXPECT_TRUE(agree->Checked());
}

TEST(UiControls, ToggleCheckedByCodeFiresNothingAClickFiresOnCheck) {
  auto form = ShownForm();
  for (FXButtonKind kind : {FXButtonKind::Toggle, FXButtonKind::FlatToggle}) {
    auto* toggle = new FXButton(form.get(), u"All users", kind);
    int checks = 0, clicks = 0;
    toggle->OnCheck = [&](FXControl*) { ++checks; };
    toggle->OnClick = [&](FXControl*) { ++clicks; };
    toggle->SetChecked(true);
    EXPECT_EQ(checks, 0);
    EXPECT_EQ(::SendMessageW(toggle->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
    ::SendMessageW(toggle->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(toggle->Checked());
    // A real mouse click runs the same sequence.
    ::SendMessageW(toggle->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::SendMessageW(toggle->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(checks, 2);
    EXPECT_TRUE(toggle->Checked());
  }
  // A normal button neither toggles nor checks; a disabled one does nothing.
  auto* normal = new FXButton(form.get(), u"Next");
  int checks = 0, clicks = 0;
  normal->OnCheck = [&](FXControl*) { ++checks; };
  normal->OnClick = [&](FXControl*) { ++clicks; };
  ::SendMessageW(normal->Handle(), BM_CLICK, 0, 0);
  normal->SetEnabled(false);
  ::SendMessageW(normal->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(checks, 0);
  EXPECT_FALSE(normal->Checked());
}

TEST(UiControls, ButtonClickSetsTheModalResultOfItsForm) {
  auto form = ShownForm();
  auto* ok = new FXButton(form.get(), u"OK");
  ok->ModalResult = mrOk;
  uitest::PumpUntil(20);
  ::PostMessageW(ok->Handle(), BM_CLICK, 0, 0);
  EXPECT_EQ(form->ShowModal(), mrOk);
}

TEST(UiControls, CaptionIsTheWindowText) {
  auto form = ShownForm();
  auto* button = new FXButton(form.get(), u"Install");
  auto* edit = new FXEdit(form.get(), u"C:\\Apps\\");
  auto* list = new FXLinearStringsList(form.get());
  EXPECT_EQ(uitest::WindowText(button->Handle()), L"Install");
  EXPECT_EQ(uitest::ClassOf(button->Handle()), L"FXButton");
  // Typing through the window text reaches the edit control.
  ::SendMessageW(edit->Handle(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"D:\\Other\\"));
  EXPECT_EQ(edit->Text(), u"D:\\Other\\");
  EXPECT_EQ(uitest::WindowText(edit->EditHandle()), L"D:\\Other\\");
  list->SetItems({u"a.exe", u"b.exe"});
  EXPECT_EQ(uitest::WindowText(list->Handle()), L"a.exe\r\nb.exe");
}

TEST(UiControls, HintShowsInTheToolkitsTooltipAfterHoverAndHidesOnLeave) {
  auto form = ShownForm();
  auto* info = new FXButton(form.get(), u"");
  info->Hint = u"About this package";
  ::SendMessageW(info->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
  ASSERT_TRUE(uitest::PumpUntil(2000, [] { return HintWindow() && ::IsWindowVisible(HintWindow()); }));
  EXPECT_EQ(uitest::ClassOf(HintWindow()), L"FXHint");
  EXPECT_EQ(uitest::WindowText(HintWindow()), L"About this package");
  ::SendMessageW(info->Handle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(::IsWindowVisible(HintWindow()));
}

TEST(UiControls, TabMovesThroughTheControlsAndSpaceClicks) {
  auto form = ShownForm();
  auto* first = new FXButton(form.get(), u"First");
  auto* group = new FXLayout(form.get());
  auto* check = new FXCheckBox(group, u"Nested");
  auto* edit = new FXEdit(form.get(), u"text");
  ::SetFocus(first->Handle());
  auto press = [](UINT key) {
    HWND focus = ::GetFocus();
    MSG down{focus, WM_KEYDOWN, key, 0, 0, {}};
    if (!PreTranslateToolkitMessage(down)) ::DispatchMessageW(&down);
    MSG up{::GetFocus(), WM_KEYUP, key, 0, 0, {}};
    if (!PreTranslateToolkitMessage(up)) ::DispatchMessageW(&up);
  };
  press(VK_TAB);
  EXPECT_EQ(::GetFocus(), check->Handle());
  press(VK_SPACE);
  EXPECT_TRUE(check->Checked());
  press(VK_TAB);
  EXPECT_EQ(::GetFocus(), edit->EditHandle());
  press(VK_TAB);
  EXPECT_EQ(::GetFocus(), first->Handle());
}

TEST(UiControls, TextAreaLinesDropOneTrailingBreak) {
  auto form = ShownForm();
  auto* area = new FXTextArea(form.get());
  area->SetLines({u"first", u"second", u""});
  EXPECT_EQ(area->Text(), u"first\r\nsecond\r\n");
  area->LoadFromStream({0xFF, 0xFE, 'H', 0, 'i', 0, '\r', 0, '\n', 0}, FXTextEncoding::UTF16LE);
  EXPECT_EQ(area->Text(), u"Hi");
  EXPECT_EQ(area->Lines(), (std::vector<std::u16string>{u"Hi"}));
  EXPECT_THROW(area->LoadFromStream({'x', 0, 'y'}, FXTextEncoding::UTF16LE), std::exception);
  area->SetSelStart(1);
  area->SetSelLength(1);
  EXPECT_EQ(area->SelStart(), 1);
  EXPECT_EQ(area->SelLength(), 1);
}

// Rows of the control that hold ink (pixels other than the top-left one), top to bottom.
std::vector<std::vector<COLORREF>> Pixels(HWND hwnd) {
  RECT r;
  ::GetClientRect(hwnd, &r);
  HDC dc = ::GetDC(hwnd);
  std::vector<std::vector<COLORREF>> rows(r.bottom, std::vector<COLORREF>(r.right));
  for (int y = 0; y < r.bottom; ++y)
    for (int x = 0; x < r.right; ++x) rows[y][x] = ::GetPixel(dc, x, y);
  ::ReleaseDC(hwnd, dc);
  return rows;
}

int InkHeight(const std::vector<std::vector<COLORREF>>& rows) {
  int first = -1, last = -1;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    for (COLORREF c : rows[y]) {
      if (c != rows[0][0]) {
        if (first < 0) first = y;
        last = y;
        break;
      }
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

TEST(UiControls, SingleLineTextDropsTrailingBreaksAndShrinksToFit) {
  auto form = ShownForm(500, 300);
  auto box = [&](const std::u16string& text, int top, int width, int minHeight) {
    auto* t = new FXTextBox(form.get(), text);
    t->SetFont(FXFont{u"Segoe UI", 19});
    t->Elipsis = true;
    t->MinFontHeight = minHeight;
    t->SetBounds(10, top, width, 40);
    return t;
  };
  FXTextBox* plain = box(u"Failed", 10, 200, 0);
  FXTextBox* withBreak = box(u"Failed\r\n", 60, 200, 0);
  const std::u16string longText = u"A heading far too long for its narrow box";
  FXTextBox* cut = box(longText, 110, 150, 0);
  FXTextBox* shrunk = box(longText, 160, 150, 9);
  uitest::PumpUntil(150);
  // A line break at the end draws nothing.
  EXPECT_EQ(Pixels(withBreak->Handle()), Pixels(plain->Handle()));
  // The same text fits only smaller; without the option it keeps its size and is cut.
  const int cutHeight = InkHeight(Pixels(cut->Handle()));
  const int shrunkHeight = InkHeight(Pixels(shrunk->Handle()));
  EXPECT_GT(cutHeight, 0);
  EXPECT_GT(shrunkHeight, 0);
  EXPECT_LT(shrunkHeight, cutHeight);
}

// Each named field lands where its name says, on a box its parent holds; fields left out keep
// the box's defaults.
TEST(UiControls, TextBoxFromCreateArgsTakesEveryField) {
  auto form = ShownForm(500, 300);
  auto* page = new FXLayout(form.get());
  page->SetBounds(0, 40, 500, 260);
  const FXFont font{u"Segoe UI", 19, FW_BOLD};
  FXTextBox* box = FXTextBox::Create(page, {.Name = u"Box",
                                            .Text = u"Hello",
                                            .Bounds = {10, 20, 300, 40},
                                            .Font = font,
                                            .WordWrap = true,
                                            .LayoutHorizontal = FXLayout3::Center,
                                            .LayoutVertical = FXLayout3::Ending,
                                            .Elipsis = true,
                                            .MinFontHeight = 12,
                                            .Hint = u"Tip",
                                            .Visible = false});
  EXPECT_EQ(box->Parent(), page);
  EXPECT_EQ(page->FindControl(u"Box"), box);
  EXPECT_EQ(box->Text(), u"Hello");
  EXPECT_EQ(box->Left(), 10);
  EXPECT_EQ(box->Top(), 20);
  EXPECT_EQ(box->Width(), 300);
  EXPECT_EQ(box->Height(), 40);
  EXPECT_EQ(box->Font, font);
  EXPECT_TRUE(box->WordWrap);
  EXPECT_EQ(box->LayoutHorizontal, FXLayout3::Center);
  EXPECT_EQ(box->LayoutVertical, FXLayout3::Ending);
  EXPECT_TRUE(box->Elipsis);
  EXPECT_EQ(box->MinFontHeight, 12);
  EXPECT_EQ(box->Hint, u"Tip");
  EXPECT_FALSE(box->Visible());
  EXPECT_FALSE(::IsWindowVisible(box->Handle()));

  FXTextBox* plain = FXTextBox::Create(page, {.Text = u"x", .Bounds = {10, 80, 100, 20}});
  EXPECT_EQ(plain->Font.Name, ThemeManager().FormFont);
  EXPECT_EQ(plain->Font.Height, FXFont{}.Height);
  EXPECT_FALSE(plain->WordWrap);
  EXPECT_EQ(plain->LayoutHorizontal, FXLayout3::Beginning);
  EXPECT_TRUE(plain->Visible());
  EXPECT_TRUE(::IsWindowVisible(plain->Handle()));
}

TEST(UiControls, AlignmentAndDpiScaling) {
  auto form = ShownForm(600, 400);
  auto* bottom = new FXLayout(form.get());
  bottom->SetHeight(35);
  bottom->SetAlign(TAlign::Bottom);
  auto* fill = new FXLayout(form.get());
  fill->SetAlign(TAlign::Client);
  fill->MarginsFill(3);
  auto* right = new FXButton(bottom, u"Next");
  right->SetWidth(140);
  right->SetAlign(TAlign::Right);
  const int top = form->TitleBarHeight();
  EXPECT_EQ(bottom->Top(), 400 - 35);
  EXPECT_EQ(bottom->Width(), 600);
  EXPECT_EQ(fill->Top(), top + 3);
  EXPECT_EQ(fill->Height(), 400 - 35 - top - 6);
  EXPECT_EQ(right->Left(), 600 - 140);
  // Device pixels follow the window's DPI.
  RECT r;
  ::GetClientRect(right->Handle(), &r);
  const UINT dpi = ::GetDpiForWindow(form->Handle());
  EXPECT_EQ(r.right, MulDiv(140, static_cast<int>(dpi), 96));
}

TEST(UiControls, ProgressGlidesOnAWorkerAndEndsOnTheValue) {
  auto form = ShownForm();
  auto* bar = new FXProgress(form.get());
  bar->SetValue(40);
  EXPECT_EQ(bar->Value(), 40);
  EXPECT_LT(bar->ShownValue(), 40);  // still gliding
  std::vector<double> shown;
  uitest::PumpUntil(1000, [&] {
    if (shown.empty() || shown.back() != bar->ShownValue()) shown.push_back(bar->ShownValue());
    return bar->ShownValue() == 40;
  });
  EXPECT_EQ(bar->ShownValue(), 40);
  EXPECT_GT(shown.size(), 3u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GT(shown[i], shown[i - 1]);
  bar->SetValue(140);  // out of range: ignored
  bar->SetValue(40);   // unchanged: ignored
  EXPECT_EQ(bar->Value(), 40);
  EXPECT_EQ(uitest::WindowText(bar->Handle()), L"40");
}

TEST(UiControls, IntAnimationSlidesOnTheMainThreadAndEndsExactly) {
  auto form = ShownForm(600, 300);
  auto* page = new FXLayout(form.get());
  page->SetBounds(523, 40, 523, 200);
  FXIntAnim anim;
  anim.Component = page;
  anim.PropertyName = u"Left";
  anim.EndValue = 0;
  anim.Duration = 0.25;
  anim.Kind = FXAnimationKind::ReverseExpo;
  anim.LatencyAdjustments = true;
  const DWORD mainThread = ::GetCurrentThreadId();
  bool startOnMain = false, finishOnMain = false, finished = false;
  int lefts = 0, leftAtStart = -1;
  anim.OnStart = [&](FXIntAnim*) {
    startOnMain = ::GetCurrentThreadId() == mainThread;
    leftAtStart = page->Left();
  };
  anim.OnFinish = [&](FXIntAnim*) {
    finishOnMain = ::GetCurrentThreadId() == mainThread;
    finished = true;
  };
  anim.Start();
  anim.Start();  // refused while running
  EXPECT_TRUE(anim.Running());
  int last = page->Left();
  uitest::PumpUntil(3000, [&] {
    if (page->Left() != last) {
      ++lefts;
      EXPECT_LT(page->Left(), last);
      last = page->Left();
    }
    return finished;
  });
  ASSERT_TRUE(finished);
  EXPECT_TRUE(startOnMain);
  EXPECT_TRUE(finishOnMain);
  EXPECT_EQ(leftAtStart, 523);
  EXPECT_EQ(page->Left(), 0);
  EXPECT_GT(lefts, 3);
  RECT r;
  ::GetWindowRect(page->Handle(), &r);
  POINT p{r.left, r.top};
  ::ScreenToClient(form->Handle(), &p);
  EXPECT_EQ(p.x, 0);

  // A component without the property is not animated.
  anim.PropertyName = u"Opacity";
  finished = false;
  anim.Start();
  EXPECT_FALSE(anim.Running());
}

TEST(UiControls, StalledMainThreadIsCaughtUpBySkippingSteps) {
  auto form = ShownForm(600, 300);
  auto* page = new FXLayout(form.get());
  page->SetBounds(500, 0, 100, 100);
  FXIntAnim anim;
  anim.Component = page;
  anim.PropertyName = u"Left";
  anim.EndValue = 0;
  anim.Duration = 0.5;  // 50 steps
  anim.Kind = FXAnimationKind::Linear;
  anim.LatencyAdjustments = true;
  int writes = 0;
  bool finished = false;
  anim.OnFinish = [&](FXIntAnim*) { finished = true; };
  anim.Start();
  uitest::PumpUntil(30);
  ::Sleep(250);  // the main thread is busy (an install step)
  int last = page->Left();
  uitest::PumpUntil(3000, [&] {
    if (page->Left() != last) {
      ++writes;
      last = page->Left();
    }
    return finished;
  });
  ASSERT_TRUE(finished);
  EXPECT_EQ(page->Left(), 0);
  // About 25 of the 50 steps fell into the stall and were skipped.
  EXPECT_LT(writes, 40);
}

class ThemeRegistry : public ::testing::Test {
 protected:
  static constexpr const wchar_t* Key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
  void Set(DWORD value) {
    HKEY k;
    ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, Key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), ERROR_SUCCESS);
    ::RegSetValueExW(k, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
    ::RegCloseKey(k);
  }
  void TearDown() override {
    Set(1);
    ThemeManager().SetDarkThemeMode(FXDarkSetting::Auto);
  }
};

COLORREF PixelOf(HWND hwnd, int x, int y) {
  HDC dc = ::GetDC(hwnd);
  const COLORREF c = ::GetPixel(dc, x, y);
  ::ReleaseDC(hwnd, dc);
  return c;
}

TEST_F(ThemeRegistry, SwitchingTheSystemToDarkRecoloursAnOpenWindowQuickly) {
  Set(1);
  ThemeManager().SetDarkThemeMode(FXDarkSetting::Auto);
  ASSERT_FALSE(ThemeManager().DarkTheme());
  auto form = ShownForm(300, 200);
  auto* text = new FXTextBox(form.get(), u"Hello");
  text->SetBounds(20, 60, 200, 30);
  std::vector<FXThemeType> events;
  form->OnThemeChange = [&](FXCustomForm*, FXThemeType t) { events.push_back(t); };
  uitest::PumpUntil(150);
  EXPECT_EQ(PixelOf(form->Handle(), 150, 150), 0xF3F3F3u);

  Set(0);
  const DWORD begun = ::GetTickCount();
  ASSERT_TRUE(uitest::PumpUntil(1000, [&] { return !events.empty(); }));
  const DWORD took = ::GetTickCount() - begun;
  EXPECT_LE(took, 250u);  // the poll runs every 100 ms
  EXPECT_TRUE(ThemeManager().DarkTheme());
  EXPECT_EQ(events, (std::vector<FXThemeType>{FXThemeType::AppTheme}));
  uitest::PumpUntil(50);
  EXPECT_EQ(PixelOf(form->Handle(), 150, 150), 0x202020u);
  EXPECT_EQ(PixelOf(text->Handle(), 150, 25), 0x202020u);

  // Forced light mode ignores the system.
  ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
  events.clear();
  uitest::PumpUntil(300);
  EXPECT_FALSE(ThemeManager().DarkTheme());
  EXPECT_TRUE(events.empty());
}

// High contrast (forced through the environment: Wine cannot switch the system) draws in the
// system colours and follows a change of them; without the system's animations a new progress
// value shows at once.
TEST(UiSystemSettings, HighContrastColoursAndNoAnimations) {
  // Each test runs in its own process: the theme manager is made after this.
  ::SetEnvironmentVariableW(L"TAVS_HIGH_CONTRAST", L"1");
  const int elements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT};
  COLORREF scheme[] = {RGB(0, 0, 0), RGB(255, 255, 255)};
  ASSERT_TRUE(::SetSysColors(2, elements, scheme));
  ASSERT_TRUE(ThemeManager().HighContrast());
  auto form = ShownForm(300, 200);
  auto* label = new FXTextBox(form.get(), u"Label");
  label->FontColor = static_cast<FXColor>(0x00FF00);  // a colour of its own: not in high contrast
  label->SetBounds(20, 60, 200, 30);
  uitest::PumpUntil(150);
  EXPECT_EQ(PixelOf(form->Handle(), 150, 150), RGB(0, 0, 0));
  EXPECT_EQ(CurrentColors().foreground, static_cast<FXColor>(RGB(255, 255, 255)));

  // The scheme changes: the window is told, and recolours.
  scheme[0] = RGB(0, 0, 96);
  ASSERT_TRUE(::SetSysColors(2, elements, scheme));
  ::SendMessageW(form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  uitest::PumpUntil(150);
  EXPECT_EQ(PixelOf(form->Handle(), 150, 150), RGB(0, 0, 96));
  EXPECT_EQ(PixelOf(label->Handle(), 190, 25), RGB(0, 0, 96));

  BOOL was = TRUE;
  ::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &was, 0);
  ::SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(FALSE)), 0);
  auto* bar = new FXProgress(form.get());
  bar->SetBounds(20, 120, 200, 20);
  uitest::PumpUntil(50);
  bar->SetValue(60);
  EXPECT_EQ(bar->ShownValue(), 60.0) << "no glide";
  ::SystemParametersInfoW(SPI_SETCLIENTAREAANIMATION, 0, reinterpret_cast<void*>(static_cast<INT_PTR>(was)), 0);
}

}  // namespace
