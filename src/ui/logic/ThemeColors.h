#pragma once
// Colour arithmetic of the theme: the system accent, its interaction shades and the palette.
// Colours are 0x00BBGGRR like the platform's COLORREF.

#include <cstdint>
#include <optional>

namespace vexa {

using FXColor = uint32_t;

inline constexpr FXColor DefaultAccentColor = 0xD47800;   // palette accent
inline constexpr FXColor SystemAccentFallback = 0xD77800;  // no "AccentColor" value

struct FXColorSet {
  FXColor accent = DefaultAccentColor;
  FXColor background = 0;
  FXColor foreground = 0;
  FXColor backgroundInterior = 0;
  FXColor accentText = 0xFFFFFF;  // text and marks drawn on the accent
  FXColor grayText = 0x808080;    // text of a disabled control
  // The system's high-contrast colours: controls draw plain shapes in these and no colours of
  // their own.
  bool highContrast = false;
};

FXColorSet BasePalette(bool dark);
// The current set: the light or dark half with the accent replaced.
FXColorSet CurrentColorSet(bool dark, FXColor accent);

// The system colours a high-contrast theme sets (GetSysColor).
struct FXSystemColors {
  FXColor window = 0;         // COLOR_WINDOW
  FXColor windowText = 0;     // COLOR_WINDOWTEXT
  FXColor highlight = 0;      // COLOR_HIGHLIGHT
  FXColor highlightText = 0;  // COLOR_HIGHLIGHTTEXT
  FXColor grayText = 0;       // COLOR_GRAYTEXT
  bool operator==(const FXSystemColors&) const = default;
};
FXColorSet HighContrastColorSet(const FXSystemColors& system);

// The thin separators between step captions: the other mode's background (0x202020 on the
// light theme, 0xF3F3F3 on the dark one), the text colour in high contrast.
FXColor SeparatorColor(const FXColorSet& colors, bool dark);

// "AppsUseLightTheme": dark when the value exists and is not 1.
bool DarkFromAppsUseLightTheme(std::optional<uint32_t> value);
// "AccentColor" modulo 0xFF000000 (drops a full alpha byte); the fallback without the value.
FXColor AccentFromRegistry(std::optional<uint32_t> value);
// The automatic accent: the system accent with 50 added to each channel, capped at 255.
FXColor AutoAccent(FXColor systemAccent);

// Adds delta to each of the three channels, keeping each within 0..255; the high byte is kept.
FXColor ChangeColorLight(FXColor color, int delta);
inline FXColor AccentHover(FXColor accent) { return ChangeColorLight(accent, 25); }
inline FXColor AccentPressed(FXColor accent) { return ChangeColorLight(accent, -25); }

// Mix of two colours, amount 0 = a, 1 = b.
FXColor BlendColor(FXColor a, FXColor b, double amount);
// Black or white, whichever reads better on the colour.
FXColor ContrastText(FXColor background);
// The contrast ratio of two colours as WCAG 2 defines it, 1 to 21.
double ContrastRatio(FXColor a, FXColor b);
// A text and a focus mark need 4.5 : 1 against what they are drawn on.
inline constexpr double MinimumContrast = 4.5;
// The colour shaded (darker on a light background, lighter on a dark one) until it stands out
// from the background by MinimumContrast; unchanged when it already does.
FXColor WithContrast(FXColor color, FXColor background);
// The keyboard's mark on a surface (a menu's chosen item, a field being typed in): the accent
// with enough contrast, the text colour in high contrast.
FXColor FocusMarkColor(const FXColorSet& colors, FXColor surface);

inline constexpr uint8_t ColorR(FXColor c) { return static_cast<uint8_t>(c & 0xFF); }
inline constexpr uint8_t ColorG(FXColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline constexpr uint8_t ColorB(FXColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
inline constexpr FXColor MakeColor(int r, int g, int b) {
  return static_cast<FXColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

}  // namespace vexa
