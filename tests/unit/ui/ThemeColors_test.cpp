#include <gtest/gtest.h>

#include <vector>

#include "ui/logic/ThemeColors.h"

using namespace vexa;

namespace {

TEST(ThemeColors, DarkModeFromAppsUseLightTheme) {
  EXPECT_FALSE(DarkFromAppsUseLightTheme(std::nullopt));
  EXPECT_FALSE(DarkFromAppsUseLightTheme(1u));
  EXPECT_TRUE(DarkFromAppsUseLightTheme(0u));
  EXPECT_TRUE(DarkFromAppsUseLightTheme(2u));
}

TEST(ThemeColors, AccentWithOrWithoutAlphaByteIsTheSame) {
  EXPECT_EQ(AccentFromRegistry(0xFFD47800u), 0x00D47800u);
  EXPECT_EQ(AccentFromRegistry(0x00D47800u), 0x00D47800u);
  EXPECT_EQ(AccentFromRegistry(std::nullopt), 0xD77800u);
  EXPECT_EQ(AccentFromRegistry(0xFFFFFFFFu), 0x00FFFFFFu);
}

TEST(ThemeColors, ChannelArithmeticCapsEachChannel) {
  struct Case {
    FXColor in;
    FXColor autoAccent, hover, pressed;
  };
  const Case cases[] = {
      {0xD47800, 0xFFAA32, 0xED9119, 0xBB5F00},  // blue 0xD4+50 caps at 0xFF, red 0 floors on press
      {0x000000, 0x323232, 0x191919, 0x000000},
      {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xE6E6E6},
      {0x10E0F0, 0x42FFFF, 0x29F9FF, 0x00C7D7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AutoAccent(c.in), c.autoAccent) << std::hex << c.in;
    EXPECT_EQ(AccentHover(c.in), c.hover) << std::hex << c.in;
    EXPECT_EQ(AccentPressed(c.in), c.pressed) << std::hex << c.in;
  }
}

TEST(ThemeColors, PaletteHalvesWithTheAccentReplaced) {
  const FXColorSet light = CurrentColorSet(false, 0x123456);
  EXPECT_EQ(light.background, 0xF3F3F3u);
  EXPECT_EQ(light.foreground, 0x1B1B1Au);
  EXPECT_EQ(light.backgroundInterior, 0xFBFBFBu);
  EXPECT_EQ(light.accent, 0x123456u);
  const FXColorSet dark = CurrentColorSet(true, 0x123456);
  EXPECT_EQ(dark.background, 0x202020u);
  EXPECT_EQ(dark.foreground, 0xFFFFFFu);
  EXPECT_EQ(dark.backgroundInterior, 0x2B2B2Bu);
  EXPECT_EQ(BasePalette(true).accent, 0xD47800u);
  EXPECT_FALSE(light.highContrast || dark.highContrast);
}

TEST(ThemeColors, HighContrastTakesTheSystemColoursAndSeparatorsTheOtherBackground) {
  const FXSystemColors system{0x000000, 0xFFFFFF, 0xFFEB1A, 0x000000, 0x3FF23F};
  const FXColorSet hc = HighContrastColorSet(system);
  EXPECT_TRUE(hc.highContrast);
  EXPECT_EQ(hc.background, 0x000000u);
  EXPECT_EQ(hc.backgroundInterior, 0x000000u);
  EXPECT_EQ(hc.foreground, 0xFFFFFFu);
  EXPECT_EQ(hc.accent, 0xFFEB1Au);
  EXPECT_EQ(hc.accentText, 0x000000u);
  EXPECT_EQ(hc.grayText, 0x3FF23Fu);
  // The step separators: the other mode's background, the text colour in high contrast.
  EXPECT_EQ(SeparatorColor(CurrentColorSet(false, 0x123456), false), 0x202020u);
  EXPECT_EQ(SeparatorColor(CurrentColorSet(true, 0x123456), true), 0xF3F3F3u);
  EXPECT_EQ(SeparatorColor(hc, false), 0xFFFFFFu);
}

}  // namespace

namespace {
TEST(ThemeColors, TextOnAccentPicksTheBetterContrast) {
  EXPECT_EQ(ContrastText(0x000000), 0xFFFFFFu);
  EXPECT_EQ(ContrastText(0xFFFFFF), 0x000000u);
  EXPECT_EQ(ContrastText(0x8B3A00), 0xFFFFFFu);  // dark blue accent
  EXPECT_EQ(ContrastText(0xFFAA32), 0x000000u);  // the light automatic accent
}
}  // namespace

namespace {

TEST(ThemeColors, ContrastRatioAsWcagDefinesIt) {
  EXPECT_NEAR(ContrastRatio(0x000000, 0xFFFFFF), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(0xFFFFFF, 0xFFFFFF), 1.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(MakeColor(118, 118, 118), 0xFFFFFF), 4.54, 0.01);  // the usual grey limit
}

// The keyboard's marks and the palette's texts stand out by 4.5 : 1 in light, dark and high
// contrast, whatever accent the user chose (a pale one too).
TEST(ThemeColors, FocusMarksAndTextsReachTheMinimumContrastInEveryTheme) {
  const FXColor accents[] = {DefaultAccentColor, 0xFFAA32 /* pale blue */, 0x10E0F0 /* yellow */, 0x202020};
  std::vector<FXColorSet> sets;
  for (FXColor accent : accents) {
    sets.push_back(CurrentColorSet(false, accent));
    sets.push_back(CurrentColorSet(true, accent));
  }
  sets.push_back(HighContrastColorSet({0x000000, 0xFFFFFF, MakeColor(26, 235, 255), 0x000000, MakeColor(63, 242, 63)}));
  sets.push_back(HighContrastColorSet({0xFFFFFF, 0x000000, MakeColor(55, 0, 110), 0xFFFFFF, MakeColor(96, 0, 0)}));
  for (const FXColorSet& set : sets) {
    for (FXColor surface : {set.background, set.backgroundInterior}) {
      EXPECT_GE(ContrastRatio(FocusMarkColor(set, surface), surface), MinimumContrast) << std::hex << set.accent;
      EXPECT_GE(ContrastRatio(set.foreground, surface), MinimumContrast) << std::hex << surface;
    }
    EXPECT_GE(ContrastRatio(set.accentText, set.accent), MinimumContrast) << std::hex << set.accent;
  }
}

TEST(ThemeColors, WithContrastKeepsAColourThatAlreadyStandsOut) {
  EXPECT_EQ(WithContrast(0x000000, 0xFFFFFF), 0x000000u);
  EXPECT_NE(WithContrast(0xFFAA32, 0xFBFBFB), 0xFFAA32u);
}

}  // namespace
