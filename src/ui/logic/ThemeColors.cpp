#include "ui/logic/ThemeColors.h"

#include <algorithm>
#include <cmath>

namespace vexa {

FXColorSet BasePalette(bool dark) {
  FXColorSet set;
  set.accent = DefaultAccentColor;
  set.background = dark ? 0x202020 : 0xF3F3F3;
  set.foreground = dark ? 0xFFFFFF : 0x1B1B1A;
  set.backgroundInterior = dark ? 0x2B2B2B : 0xFBFBFB;
  set.accentText = ContrastText(set.accent);
  set.grayText = BlendColor(set.foreground, set.background, 0.55);
  return set;
}

FXColorSet CurrentColorSet(bool dark, FXColor accent) {
  FXColorSet set = BasePalette(dark);
  set.accent = accent;
  set.accentText = ContrastText(accent);
  return set;
}

FXColorSet HighContrastColorSet(const FXSystemColors& system) {
  FXColorSet set;
  set.background = system.window;
  set.backgroundInterior = system.window;
  set.foreground = system.windowText;
  set.accent = system.highlight;
  set.accentText = system.highlightText;
  set.grayText = system.grayText;
  set.highContrast = true;
  return set;
}

FXColor SeparatorColor(const FXColorSet& colors, bool dark) {
  if (colors.highContrast) return colors.foreground;
  return BasePalette(!dark).background;
}

bool DarkFromAppsUseLightTheme(std::optional<uint32_t> value) { return value.has_value() && *value != 1; }

FXColor AccentFromRegistry(std::optional<uint32_t> value) {
  if (!value) return SystemAccentFallback;
  return *value % 0xFF000000u;
}

FXColor ChangeColorLight(FXColor color, int delta) {
  auto ch = [delta](int v) { return std::clamp(v + delta, 0, 255); };
  return (color & 0xFF000000u) | MakeColor(ch(ColorR(color)), ch(ColorG(color)), ch(ColorB(color)));
}

FXColor AutoAccent(FXColor systemAccent) { return ChangeColorLight(systemAccent, 50); }

FXColor BlendColor(FXColor a, FXColor b, double amount) {
  amount = std::clamp(amount, 0.0, 1.0);
  auto mix = [amount](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * amount)); };
  return MakeColor(mix(ColorR(a), ColorR(b)), mix(ColorG(a), ColorG(b)), mix(ColorB(a), ColorB(b)));
}

namespace {
double Luminance(FXColor c) {
  auto lin = [](int v) {
    const double s = v / 255.0;
    return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * lin(ColorR(c)) + 0.7152 * lin(ColorG(c)) + 0.0722 * lin(ColorB(c));
}
}  // namespace

double ContrastRatio(FXColor a, FXColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

FXColor WithContrast(FXColor color, FXColor background) {
  const FXColor toward = Luminance(background) > 0.18 ? 0x000000 : 0xFFFFFF;
  FXColor out = color & 0xFFFFFF;
  for (int step = 1; step <= 20 && ContrastRatio(out, background) < MinimumContrast; ++step) {
    out = BlendColor(color, toward, step / 20.0);
  }
  return out;
}

FXColor FocusMarkColor(const FXColorSet& colors, FXColor surface) {
  return colors.highContrast ? colors.foreground : WithContrast(colors.accent, surface);
}

FXColor ContrastText(FXColor background) {
  // Whichever of black and white has the higher contrast ratio.
  const double l = Luminance(background);
  const double withWhite = 1.05 / (l + 0.05), withBlack = (l + 0.05) / 0.05;
  return withBlack > withWhite ? 0x000000 : 0xFFFFFF;
}

}  // namespace vexa
