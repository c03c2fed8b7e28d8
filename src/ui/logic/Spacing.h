#pragma once
// The theme's spacing, in logical (96 DPI) pixels.

namespace vexa {

// Between a window's edge and any control in it (the wizard's button strip and pages, a sheet's
// text and buttons, a dialog's).
inline constexpr int WindowMargin = 12;

}  // namespace vexa
