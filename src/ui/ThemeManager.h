#pragma once
// The process-wide theme: dark or light, the accent colour, fonts and the handling of exceptions
// that escape event handlers. It follows the system's setting with a 100 ms poll on the main
// thread and tells every open toolkit form when the theme changes.

#include <windows.h>

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Graphics.h"
#include "ui/logic/Easing.h"
#include "ui/logic/ThemeColors.h"

namespace vexa {

class FXCustomForm;

enum class FXDarkSetting : uint8_t { Auto, ForceLight, ForceDark };
enum class FXThemeType : uint8_t { Redraw, Colorization, AppTheme };

class FXThemeManager {
 public:
  FXThemeManager();
  ~FXThemeManager();
  FXThemeManager(const FXThemeManager&) = delete;
  FXThemeManager& operator=(const FXThemeManager&) = delete;

  bool DarkTheme() const { return darkTheme_; }
  void SetDarkTheme(bool dark);
  FXDarkSetting DarkThemeMode() const { return darkMode_; }
  void SetDarkThemeMode(FXDarkSetting mode);
  // The system's high-contrast setting (SPI_GETHIGHCONTRAST): the windows then draw in the
  // system colours. The environment variable TAVS_HIGH_CONTRAST=1 forces it where the system
  // cannot switch it (Wine 8 always reports it off).
  bool HighContrast() const { return highContrast_; }
  // The system's "show animations in Windows" (SPI_GETCLIENTAREAANIMATION): without it no
  // slide, glide or fade runs.
  bool AnimationsEnabled() const;
  FXColor AccentColor() const { return accent_; }
  void SetAccentColor(FXColor color);
  bool AutoAccentColor() const { return autoAccent_; }
  void SetAutoAccentColor(bool value);

  // The user-interface fonts: regular and semibold faces of the same family. SelectUiFont sets
  // them for a language.
  std::u16string FormFont = u"Segoe UI";
  std::u16string FormFontSemibold = u"Segoe UI Semibold";
  void SelectUiFont(std::u16string_view languageCode);
  int FormFontHeight = 22;
  int SmallFontHeight = 16;
  int LargeFontHeight = 28;
  std::u16string IconFont;
  bool HandleApplicationExceptions = true;
  // The error dialog offers "Halt", which ends every message loop (WM_QUIT, code 0).
  bool ExceptionDisplayHalt = true;
  FXAnimationKind SystemMenuAnimation = FXAnimationKind::Linear;
  bool SystemMenuFlat = false;
  bool SystemMenuEnableRadius = true;
  bool SystemMenuEnableBorder = true;

  const FXColorSet& Colors() const { return colors_; }
  FXColor AccentHoverColor() const { return AccentHover(colors_.accent); }
  FXColor AccentPressedColor() const { return AccentPressed(colors_.accent); }

  // Reads the system settings again and updates the forms when anything changed.
  void Poll();
  // Rebuilds the colour sets and tells every form.
  void UpdateTheme(bool darkChanged);

  // The application-error dialog for an exception that escaped an event handler.
  void ShowException(const std::exception& e);
  void ShowException(const std::u16string& message);

  void RegisterForm(FXCustomForm* form);
  void UnregisterForm(FXCustomForm* form);
  const std::vector<FXCustomForm*>& Forms() const { return forms_; }

 private:
  static LRESULT CALLBACK TimerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  bool ReadSystemDark() const;
  FXColor ReadSystemAccent() const;
  bool ReadHighContrast() const;
  FXSystemColors ReadSystemColors() const;
  FXColorSet BuildColors() const;

  bool darkTheme_ = false;
  bool highContrast_ = false;
  bool forceHighContrast_ = false;
  FXSystemColors systemColors_;
  FXDarkSetting darkMode_ = FXDarkSetting::Auto;
  FXColor accent_ = DefaultAccentColor;
  bool autoAccent_ = true;
  FXColorSet colors_;
  std::vector<FXCustomForm*> forms_;
  HWND timerWindow_ = nullptr;
};

// The instance, created on first use (on the main thread).
FXThemeManager& ThemeManager();

// The user-interface font of the language in force, regular or semibold, at a height.
FXFont UiFont(int height, bool semibold = false);

// Whether the font family is installed (or privately loaded).
bool FontInstalled(const std::u16string& family);

// Hands an exception that escaped an event handler to the application-error dialog (or rethrows
// nothing and drops it when HandleApplicationExceptions is off).
void HandleEventException(std::exception_ptr error);

}  // namespace vexa
