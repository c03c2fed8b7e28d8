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
};

FXColorSet BasePalette(bool dark);
// The current set: the light or dark half with the accent replaced.
FXColorSet CurrentColorSet(bool dark, FXColor accent);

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

inline constexpr uint8_t ColorR(FXColor c) { return static_cast<uint8_t>(c & 0xFF); }
inline constexpr uint8_t ColorG(FXColor c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
inline constexpr uint8_t ColorB(FXColor c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }
inline constexpr FXColor MakeColor(int r, int g, int b) {
  return static_cast<FXColor>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

}  // namespace vexa
