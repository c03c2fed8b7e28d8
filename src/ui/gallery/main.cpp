// Toolkit gallery: every control on one form, and the dialogs.
//   vexa_gallery                       the gallery window
//   vexa_gallery --dialog <kind>       one dialog (ok, yesno, yesnocancel, long, icon, error)
//   vexa_gallery --screenshots <dir>   saves PNGs of the gallery and the dialogs, light and dark
//   vexa_gallery --fatal <text> <code> ReportFatalError with that message, then exits with code
// --light and --dark before the mode force the theme.

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>
#include <vector>

#include "WindowPng.h"
#include "system/Fonts_win.h"
#include "system/WinText_win.h"
#include "ui/AnimationComponent.h"
#include "ui/Button.h"
#include "ui/Checkbox.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/IconView.h"
#include "ui/Image.h"
#include "ui/Layouts.h"
#include "ui/Lists.h"
#include "ui/Progress.h"
#include "ui/RadioButton.h"
#include "ui/SystemTheme.h"
#include "ui/TextBox.h"
#include "ui/ThemeManager.h"

using namespace vexa;

namespace {

// Returns a copy of the resource's bytes, or an empty vector when the module has no resource of
// that name. The caller has to test for empty before using it.
std::vector<uint8_t> Resource(const wchar_t* name) {
  HRSRC r = ::FindResourceW(nullptr, name, MAKEINTRESOURCEW(10));
  if (!r) return {};
  HGLOBAL g = ::LoadResource(nullptr, r);
  const auto* p = static_cast<const uint8_t*>(::LockResource(g));
  return std::vector<uint8_t>(p, p + ::SizeofResource(nullptr, r));
}

// The box is a fixed 400 by 28 and does not grow with its text. The default left edge serves the
// left column; the right column passes its own.
FXTextBox* Heading(FXControl* parent, const std::u16string& text, int top, int left = 20) {
  auto* t = new FXTextBox(parent, text);
  t->SetFont(FXFont{u"Segoe UI", 18, FW_SEMIBOLD});
  t->SetBounds(left, top, 400, 28);
  return t;
}

// The gallery window and its controls.
struct Gallery {
  // Members are destroyed in reverse order, so the slide goes while the page it animates still
  // exists in the form. The handlers set in the constructor capture this, so a Gallery must stay
  // at one address as long as its form can call them.
  std::unique_ptr<FXForm> form;
  FXPopupMenu menu;
  FXIntAnim slide;
  FXLayout* slidePage = nullptr;
  FXProgress* progress = nullptr;

  Gallery() {
    FXFormCreateArgs args;
    args.ClientWidth = 940;
    args.ClientHeight = 640;
    args.TitleBarMinimize = true;
    form = std::make_unique<FXForm>(args);
    form->SetCaption(u"Vexa gallery");
    FXControl* f = form.get();
    // The title bar takes up part of the area that the controls are placed in, so every vertical
    // position starts from its height.
    const int top = form->TitleBarHeight();

    // Left column: text and buttons.
    auto* icon = new FXIconView(f, u"\uE946");
    icon->SetBounds(20, top + 10, 36, 36);
    auto* title = new FXTextBox(f, u"Themed controls");
    title->SetFont(FXFont{u"Segoe UI", 24, FW_SEMIBOLD});
    title->SetBounds(66, top + 10, 380, 36);
    auto* para = new FXTextBox(f, u"Every control is a child window whose text is its caption. They follow the "
                                  u"system's light or dark mode and accent colour.");
    para->SetFont(FXFont{u"Segoe UI", 14});
    para->WordWrap = true;
    para->SetBounds(20, top + 50, 440, 56);

    Heading(f, u"Buttons", top + 110);
    struct KindRow {
      FXButtonKind kind;
      const char16_t* text;
      const char16_t* glyph;
    };
    const KindRow kinds[] = {{FXButtonKind::Normal, u"Normal", u""},         {FXButtonKind::Accent, u"Accent", u""},
                             {FXButtonKind::Toggle, u"Toggle", u"\uE977"},   {FXButtonKind::FlatToggle, u"Flat toggle", u""},
                             {FXButtonKind::Dropdown, u"Language", u"\uF2B7"}, {FXButtonKind::Link, u"Link", u""},
                             {FXButtonKind::Flat, u"Flat", u"\uE8C8"}};
    int x = 20, y = top + 142;
    for (const KindRow& k : kinds) {
      auto* b = new FXButton(f, k.text, k.kind);
      if (*k.glyph) b->Image.SelectSegoe(k.glyph);
      b->SetBounds(x, y, 140, 35);
      if (k.kind == FXButtonKind::Toggle) b->SetChecked(true);
      // The button keeps a pointer to the Gallery's own menu, whose items are filled in by the
      // handler set further down.
      if (k.kind == FXButtonKind::Dropdown) b->DropDown = &menu;
      x += 150;
      // Three buttons fit in a row: x runs 20, 170, 320, and 470 wraps back to 20 one row down.
      // After the seven kinds x is 170 and y is top + 232, so the disabled button takes the second
      // cell of the third row. Everything further down the column is placed from this y, and
      // adding a kind can therefore move it.
      if (x > 400) {
        x = 20;
        y += 45;
      }
    }
    auto* disabled = new FXButton(f, u"Disabled");
    disabled->SetBounds(x, y, 140, 35);
    disabled->SetEnabled(false);
    auto* state = new FXButton(f, u"Copy", FXButtonKind::Normal);
    state->Image.SelectSegoe(u"\uE8C8");
    state->StateText = u"Copied";
    state->StateImage.SelectSegoe(u"\uE73E");
    state->AutoStateToggle = true;
    state->SetBounds(20, y + 45, 140, 35);
    auto* info = new FXButton(f, u"");
    info->Image.SelectSegoe(u"\uE946");
    info->Hint = u"About this package";
    info->SetBounds(170, y + 45, 40, 35);
    auto* dialogButton = new FXButton(f, u"Show a dialog", FXButtonKind::Accent);
    dialogButton->SetBounds(220, y + 45, 180, 35);
    dialogButton->OnClick = [](FXControl*) {
      ShowMessageDialog(u"The folder already exists", u"Create a sub-folder named \"Pelinor\" in it?",
                        {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
    };

    // Menu items are rebuilt on every opening, like the language menu.
    menu.OnBeforePopup = [this](FXPopupMenu*, bool&, POINT&) {
      // Without clearing first, each opening would append the eight names again.
      menu.Items.Clear();
      const char16_t* names[] = {u"Deutsch", u"English", u"Español", u"Français", u"日本語", u"Português", u"Română", u"普通话"};
      int i = 0;
      for (const char16_t* n : names) {
        FXPopupItem* item = menu.Items.AddNew();
        item->Text = n;
        item->Tag = i;
        // The check mark is fixed on index 1, English; choosing another item does not move it. Tag
        // carries the index of the name.
        item->Checked = i == 1;
        ++i;
      }
    };

    Heading(f, u"Choices", y + 92);
    auto* c1 = new FXCheckBox(f, u"Desktop shortcut");
    c1->SetBounds(20, y + 124, 210, 30);
    c1->SetChecked(true);
    auto* c2 = new FXCheckBox(f, u"Remove settings");
    c2->SetBounds(20, y + 154, 210, 30);
    auto* r1 = new FXRadioButton(f, u"I accept");
    r1->SetBounds(240, y + 124, 210, 30);
    // Both radio buttons have the form as parent and so make up one group. A second, independent
    // choice would need a parent of its own.
    r1->SetChecked(true);
    auto* r2 = new FXRadioButton(f, u"I do not accept");
    r2->SetBounds(240, y + 154, 210, 30);

    Heading(f, u"Progress", y + 196);
    progress = new FXProgress(f);
    progress->SetBounds(20, y + 228, 430, 20);
    // Animation is off for the first value so that the bar starts at 60 instead of gliding there,
    // and on again for the changes made by the button below.
    progress->Animations = false;
    progress->SetValue(60);
    progress->Animations = true;
    auto* paused = new FXProgress(f);
    paused->SetBounds(20, y + 252, 210, 20);
    paused->SetProgressKind(FXProgressKind::Paused);
    paused->SetValue(45);
    auto* failed = new FXProgress(f);
    failed->SetBounds(240, y + 252, 210, 20);
    failed->SetProgressKind(FXProgressKind::Error);
    failed->SetValue(80);

    // Right column: text entry, lists, pictures, a scrolling area and the slide.
    const int rx = 490;
    Heading(f, u"Install path", top + 10, rx);
    auto* edit = new FXEdit(f, u"C:\\Program Files\\Pelinor\\");
    edit->SetBounds(rx, top + 42, 430, 34);
    Heading(f, u"Licence", top + 86, rx);
    auto* area = new FXTextArea(f);
    area->SetBounds(rx, top + 118, 430, 110);
    area->SetLines({u"MIT License", u"", u"Permission is hereby granted, free of charge, to any person obtaining a copy "
                    u"of this software and associated documentation files, to deal in the Software without "
                    u"restriction.", u""});
    Heading(f, u"Running processes", top + 238, rx);
    auto* list = new FXLinearStringsList(f);
    list->SetBounds(rx, top + 270, 430, 70);
    list->SetItems({u"PelinorDesktop.exe", u"PelinorHelper.exe", u"updater.exe", u"application.exe"});

    auto* logo = new CImage(f);
    logo->SetBounds(rx, top + 350, 50, 50);
    logo->Stretch = true;
    const auto png = Resource(L"applogo");
    // Without the resource the picture simply stays empty and the rest of the form is built as
    // usual.
    if (!png.empty()) logo->LoadFromStream(png);
    auto* stacked = new FXIconView(f, u"\uEA3A\uE73E");
    stacked->SetBounds(rx + 64, top + 352, 45, 45);
    auto* processes = new FXIconView(f, u"\uF259");
    processes->SetBounds(rx + 120, top + 352, 45, 45);
    auto* error = new FXIconView(f, u"\uEA39");
    error->SetBounds(rx + 176, top + 352, 45, 45);
    error->IconColor = 0x2B1CC4;

    auto* scroll = new FXScrollLayout(f);
    scroll->SetBounds(rx + 240, top + 350, 190, 96);
    for (int i = 0; i < 6; ++i) {
      // Gives "Option A" to "Option F" by counting up from the letter.
      auto* c = new FXCheckBox(scroll, u"Option " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
      // The sixth box starts at 4 + 150 = 154 and ends at 182, well past the visible height of 96,
      // which gives the area something to scroll.
      c->SetBounds(4, 4 + 30 * i, 160, 28);
    }
    // Called once all the boxes have their places, so that the scroll range can take them into
    // account.
    scroll->UpdateScrollBar();

    // The page slide of the wizards, on a small stage.
    auto* stage = new FXLayout(f);
    // The page is a child of the stage and has the same size. Child windows are clipped to their
    // parent, so the page disappears at the stage's edge instead of sliding across the other
    // controls.
    stage->SetBounds(rx, top + 456, 430, 110);
    slidePage = new FXLayout(stage);
    slidePage->SetBounds(0, 0, 430, 110);
    auto* pageText = new FXTextBox(slidePage, u"A page that slides in from the right.");
    pageText->SetFont(FXFont{u"Segoe UI", 15});
    pageText->SetBounds(16, 16, 380, 24);
    auto* slideButton = new FXButton(slidePage, u"Slide again", FXButtonKind::Normal);
    slideButton->SetBounds(16, 56, 140, 35);
    slideButton->OnClick = [this](FXControl*) { Slide(); };
    slide.Component = slidePage;
    // The property to animate is given by name, so renaming it would not be caught by the
    // compiler. The end value 0 is the page's resting place at the stage's left edge.
    slide.PropertyName = u"Left";
    slide.EndValue = 0;
    slide.Duration = 0.25;
    slide.Kind = FXAnimationKind::ReverseExpo;
    slide.LatencyAdjustments = true;

    auto* glide = new FXButton(f, u"Progress +20", FXButtonKind::Normal);
    glide->SetBounds(20, y + 286, 140, 35);
    glide->OnClick = [this](FXControl*) {
      // From 60 the clicks give 80, 100 and then 0, so the value never passes 100.
      progress->SetValue(progress->Value() >= 100 ? 0 : progress->Value() + 20);
    };
  }

  void Slide() {
    // Puts the page just beyond the right edge, at 430 for this stage, before the animation takes
    // it back to 0. Starting without this step would leave a resting page where it already is.
    slidePage->SetLeft(slidePage->Parent()->Width());
    slide.Start();
  }
};

// Keeps the windows alive for about the given time by dispatching their messages, so that timers,
// animations and painting go on while the caller waits.
void Pump(int ms) {
  const DWORD end = ::GetTickCount() + static_cast<DWORD>(ms);
  // The signed difference stays right when the tick count wraps: with end at 0x10 and the clock at
  // 0xFFFFFFF0 it is 32, so the wait continues. A plain comparison of the two would stop at once.
  while (static_cast<int>(end - ::GetTickCount()) > 0) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    ::Sleep(10);
  }
}

// Shows one sample dialog and returns its result, which becomes the exit code under --dialog. A
// kind not listed here, "ok" included, gets the plain message at the end.
int ShowDialogKind(const std::wstring& kind) {
  if (kind == L"yesno")
    return ShowMessageDialog(u"Installed version is newer",
                             u"A newer version of Pelinor Desktop is installed. Do you want to continue?",
                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
  if (kind == L"yesnocancel")
    return ShowMessageDialog(u"The folder already exists",
                             u"The selected folder already exists. Create a sub-folder named \"Pelinor\" in it?",
                             {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
  if (kind == L"long") {
    std::u16string text;
    // Thirty repeats make the text long enough to show how the dialog copes with a large body.
    for (int i = 0; i < 30; ++i) text += u"This is a long explanation that keeps going. ";
    return ShowMessageDialog(u"Licence", text, {TMsgDlgBtn::mbOK});
  }
  if (kind == L"error") {
    ThemeManager().ShowException(u"Access violation at address 0000000000401234. Read of address 0000000000000000.");
    // ShowException gives no result, so a fixed 0 stands for it.
    return 0;
  }
  if (kind == L"icon") {
    FXIconDialog d;
    d.Title = u"Installation complete";
    d.Text = u"Pelinor Desktop was installed successfully.";
    d.Kind = FXDialogKind::Success;
    d.AddButton(u"Close", u"", true, 0);
    return d.Execute();
  }
  return ShowMessageDialog(u"Select an install type", u"Please choose for whom to install the application.",
                           {TMsgDlgBtn::mbOK});
}

// Captures the dialog (over its dimmed parent) once it has faded in, then presses its first button.
std::wstring g_shotPath;
// A timer callback has no parameter for the caller's data, so the target and the path travel in
// globals. Null here means the dialog itself is captured.
HWND g_shotArea = nullptr;
void CALLBACK CaptureDialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = ::FindWindowW(L"FXDialogForm", nullptr);
  // Returning with the timer still running means another try at the next tick, so a dialog that is
  // slow to appear is still caught. Once it is visible the timer is stopped, which limits this to
  // one picture per dialog.
  if (!dialog || !::IsWindowVisible(dialog)) return;
  ::KillTimer(nullptr, id);
  screenshot::SaveWindowPng(g_shotArea ? g_shotArea : dialog, g_shotPath);
  // Looks for the first button inside the dialog's first layout, so it depends on that nesting and
  // on the window class names. The click is posted, not sent, so this callback returns before the
  // dialog acts on it.
  HWND button = ::FindWindowExW(::FindWindowExW(dialog, nullptr, L"FXLayout", nullptr), nullptr, L"FXButton", nullptr);
  if (button) ::PostMessageW(button, BM_CLICK, 0, 0);
}

int Screenshots(const std::wstring& dir, Gallery& g) {
  ::CreateDirectoryW(dir.c_str(), nullptr);
  const UINT dpi = ::GetDpiForWindow(g.form->Handle());
  // The scale in percent becomes part of the file name: 144 dpi gives 150, as in
  // gallery_light_150.png.
  const std::wstring scale = std::to_wstring(dpi * 100 / 96);
  int failures = 0;
  for (bool dark : {false, true}) {
    ThemeManager().SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
    const std::wstring suffix = std::wstring(dark ? L"_dark_" : L"_light_") + scale + L".png";
    g.Slide();
    // The slide takes a quarter of a second, so after this wait the page is at rest in the
    // picture.
    Pump(700);
    // The count becomes the exit code, 0 when both gallery pictures were saved.
    if (!screenshot::SaveWindowPng(g.form->Handle(), dir + L"\\gallery" + suffix)) ++failures;
    for (const wchar_t* kind : {L"ok", L"yesno", L"yesnocancel", L"long", L"icon", L"error"}) {
      // Path and target must be set before the timer starts, because the callback reads them.
      g_shotPath = dir + L"\\dialog_" + kind + suffix;
      g_shotArea = nullptr;  // the dialog alone: Xvfb has no compositor for the smoke's alpha
      ::SetTimer(nullptr, 0, 500, &CaptureDialog);
      // Blocks until the dialog is closed, which is why the timer is armed first: the dialog's own
      // message loop runs the callback, and the callback presses the button.
      ShowDialogKind(kind);
      // Gives the closing dialog time to go away, so that the next search by class name does not
      // find the old one.
      Pump(400);
    }
  }
  return failures;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  EnableDpiAwareness();
  int argc = 0;
  LPWSTR* argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  int a = 1;
  std::wstring mode;
  for (; a < argc; ++a) {
    mode = argv[a];
    if (mode == L"--light") ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceLight);
    else if (mode == L"--dark") ThemeManager().SetDarkThemeMode(FXDarkSetting::ForceDark);
    else break;
  }
  if (a >= argc) mode.clear();
  // Our own icon font, for this process only (the systems under test have none).
  try {
    if (tvr::AddResourceFont(u"font_segoe")) ThemeManager().IconFont = u"Segoe Fluent Icons";
  } catch (...) {
  }
  if (mode == L"--fatal" && a + 2 < argc) {
    ReportFatalError(tvr::FromW(argv[a + 1]));
    return _wtoi(argv[a + 2]);
  }
  if (mode == L"--dialog" && a + 1 < argc) return ShowDialogKind(argv[a + 1]);

  Gallery g;
  g.form->CenterOnScreen();
  g.form->Show();
  if (mode == L"--screenshots" && a + 1 < argc) return Screenshots(argv[a + 1], g);
  g.Slide();
  return RunMessageLoop();
}
