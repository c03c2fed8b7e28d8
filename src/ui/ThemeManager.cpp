#include "ui/ThemeManager.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "system/WinText_win.h"
#include "ui/Forms.h"
#include "ui/GdiOwners.h"
#include "ui/SystemTheme.h"

namespace vexa {

namespace {
constexpr UINT_PTR PollTimerId = 1;

// A missing value, a value of another type and a failed read all give nullopt, which leaves the
// choice of a default to the caller.
std::optional<uint32_t> ReadUserDword(const wchar_t* path, const wchar_t* name) {
  DWORD value = 0, size = sizeof(value);
  if (::RegGetValueW(HKEY_CURRENT_USER, path, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return static_cast<uint32_t>(value);
}

int CALLBACK FontFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  // Returning 0 ends the enumeration: one match is enough.
  return 0;
}
}  // namespace

bool FontInstalled(const std::u16string& family) {
  LOGFONTW lf{};
  lf.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(lf.lfFaceName, tvr::W(family), LF_FACESIZE);
  bool found = false;
  const FXWindowDC screen(nullptr);
  ::EnumFontFamiliesExW(screen.get(), &lf, &FontFound, reinterpret_cast<LPARAM>(&found), 0);
  return found;
}

FXThemeManager::FXThemeManager() {
  IconFont = FontInstalled(u"Segoe Fluent Icons") ? u"Segoe Fluent Icons" : u"Segoe MDL2 Assets";
  wchar_t force[4] = {};
  // The call returns the number of characters copied, so only a value that is exactly "1" passes.
  // A longer one such as "10" returns 2.
  forceHighContrast_ = ::GetEnvironmentVariableW(L"TAVS_HIGH_CONTRAST", force, 4) == 1 && force[0] == L'1';
  darkTheme_ = ReadSystemDark();
  accent_ = AutoAccent(ReadSystemAccent());
  highContrast_ = ReadHighContrast();
  // The system colours and the accent must be in place before BuildColors, which picks its set
  // from them.
  if (highContrast_) systemColors_ = ReadSystemColors();
  colors_ = BuildColors();

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = &FXThemeManager::TimerProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"FXThemeManagerPoll";
  ::RegisterClassExW(&wc);
  // A message-only window receives WM_TIMER without ever being shown. The instance pointer is
  // attached after creation, so TimerProc has to allow for it being null.
  timerWindow_ = ::CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
  if (timerWindow_) {
    ::SetWindowLongPtrW(timerWindow_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ::SetTimer(timerWindow_, PollTimerId, 100, nullptr);
  }
}

FXThemeManager::~FXThemeManager() {
  if (timerWindow_) ::DestroyWindow(timerWindow_);
}

LRESULT CALLBACK FXThemeManager::TimerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == PollTimerId) {
    if (auto* self = reinterpret_cast<FXThemeManager*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA))) {
      // An exception must not leave a window procedure into the system code that called it.
      try {
        self->Poll();
      } catch (...) {
        HandleEventException(std::current_exception());
      }
    }
    return 0;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

bool FXThemeManager::ReadSystemDark() const {
  return DarkFromAppsUseLightTheme(
      ReadUserDword(L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\", L"AppsUseLightTheme"));
}

FXColor FXThemeManager::ReadSystemAccent() const {
  return AccentFromRegistry(ReadUserDword(L"Software\\Microsoft\\Windows\\DWM\\", L"AccentColor"));
}

bool FXThemeManager::ReadHighContrast() const {
  if (forceHighContrast_) return true;
  HIGHCONTRASTW hc{sizeof(hc)};
  return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(hc), &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON);
}

FXSystemColors FXThemeManager::ReadSystemColors() const {
  return {::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOWTEXT), ::GetSysColor(COLOR_HIGHLIGHT),
          ::GetSysColor(COLOR_HIGHLIGHTTEXT), ::GetSysColor(COLOR_GRAYTEXT)};
}

bool FXThemeManager::AnimationsEnabled() const {
  BOOL on = TRUE;
  // When the system cannot answer, animations stay on.
  if (!::SystemParametersInfoW(SPI_GETCLIENTAREAANIMATION, 0, &on, 0)) return true;
  return on != FALSE;
}

FXColorSet FXThemeManager::BuildColors() const {
  return highContrast_ ? HighContrastColorSet(systemColors_) : CurrentColorSet(darkTheme_, accent_);
}

void FXThemeManager::SelectUiFont(std::u16string_view code) {
  // Faces that have the script; where the system lacks them, Segoe UI and the system's font
  // links draw it.
  struct Faces {
    std::u16string_view code, regular, semibold;
  };
  static constexpr Faces kFaces[] = {{u"ja", u"Yu Gothic UI", u"Yu Gothic UI Semibold"},
                                     {u"zh", u"Microsoft YaHei UI", u"Microsoft YaHei UI"}};
  // Starts from the default on each call, so switching from "ja" to a language without an entry
  // does not keep the Japanese face. The code must match an entry exactly, and the entry counts
  // only if its regular face is installed.
  FormFont = u"Segoe UI";
  FormFontSemibold = u"Segoe UI Semibold";
  for (const Faces& f : kFaces) {
    if (f.code != code || !FontInstalled(std::u16string(f.regular))) continue;
    FormFont = f.regular;
    FormFontSemibold = FontInstalled(std::u16string(f.semibold)) ? f.semibold : f.regular;
  }
}

void FXThemeManager::Poll() {
  // High contrast and its colours: switched on, off or changed.
  const bool hc = ReadHighContrast();
  const FXSystemColors system = hc ? ReadSystemColors() : FXSystemColors{};
  // Checked before the dark mode because high contrast applies in every mode, forced ones
  // included. Colours are compared only while it is on; when off, systemColors_ goes back to its
  // default.
  if (hc != highContrast_ || (hc && !(system == systemColors_))) {
    highContrast_ = hc;
    systemColors_ = system;
    UpdateTheme(false);
    return;
  }
  // A forced mode does not follow the system's light or dark setting.
  if (darkMode_ != FXDarkSetting::Auto) return;
  const bool dark = ReadSystemDark();
  if (dark != darkTheme_) {
    darkTheme_ = dark;
    if (autoAccent_) accent_ = AutoAccent(ReadSystemAccent());
    UpdateTheme(true);
  }
}

void FXThemeManager::SetDarkTheme(bool dark) {
  darkTheme_ = dark;
  UpdateTheme(true);
}

void FXThemeManager::SetDarkThemeMode(FXDarkSetting mode) {
  darkMode_ = mode;
  darkTheme_ = mode == FXDarkSetting::ForceDark ? true : mode == FXDarkSetting::ForceLight ? false : ReadSystemDark();
  UpdateTheme(true);
}

void FXThemeManager::SetAccentColor(FXColor color) {
  autoAccent_ = false;
  accent_ = color;
  UpdateTheme(false);
}

void FXThemeManager::SetAutoAccentColor(bool value) {
  autoAccent_ = value;
  // Switching the automatic accent off keeps the colour in use until SetAccentColor replaces it.
  if (value) accent_ = AutoAccent(ReadSystemAccent());
  UpdateTheme(false);
}

void FXThemeManager::UpdateTheme(bool darkChanged) {
  // Taken before the rebuild, since the comparison below decides what the forms are told: going
  // from light to dark changes the background and gives AppTheme, while a new accent over the same
  // background gives Redraw.
  const FXColor oldBackground = colors_.background;
  colors_ = BuildColors();
  if (darkChanged) SetPreferredAppDarkMode(darkTheme_);
  const FXThemeType type = colors_.background != oldBackground ? FXThemeType::AppTheme : FXThemeType::Redraw;
  // A form may close itself from its handler: walk a copy.
  const std::vector<FXCustomForm*> forms = forms_;
  for (FXCustomForm* f : forms) {
    // A form that left the list during an earlier handler is skipped. The copied pointer is only
    // compared here, not followed, until it is found in the live list.
    if (std::find(forms_.begin(), forms_.end(), f) != forms_.end()) f->ApplyTheme(type);
  }
}

// The list does not own the forms: each must unregister before it is destroyed, because
// UpdateTheme calls through these pointers.
void FXThemeManager::RegisterForm(FXCustomForm* form) { forms_.push_back(form); }

void FXThemeManager::UnregisterForm(FXCustomForm* form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
}

FXThemeManager& ThemeManager() {
  // With no destructor run at exit, code in late static destructors can still use the instance.
  static FXThemeManager* instance = new FXThemeManager();  // lives until the process ends
  return *instance;
}

FXFont UiFont(int height, bool semibold) {
  const FXThemeManager& t = ThemeManager();
  // The weight is given along with the face because SelectUiFont can set both names to the same
  // family, as it does for "zh"; the weight alone then makes the difference.
  return FXFont{semibold ? t.FormFontSemibold : t.FormFont, height, semibold ? FW_SEMIBOLD : FW_NORMAL};
}

const FXColorSet& CurrentColors() { return ThemeManager().Colors(); }
bool IsDarkTheme() { return ThemeManager().DarkTheme(); }

}  // namespace vexa
