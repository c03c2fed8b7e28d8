#include "ui/Progress.h"

#include <cmath>
#include <string>

#include "system/Text.h"
#include "ui/ThemeManager.h"
#include "ui/logic/Easing.h"

namespace vexa {

namespace {
constexpr UINT_PTR MarqueeTimer = 3;
}

FXProgress::FXProgress(FXControl* parent) : FXControl(parent, L"FXProgress") {
  SetBounds(0, 0, 300, 20);
  SetText(u"0");
}

FXProgress::~FXProgress() { glide_.StopAndWait(); }

void FXProgress::Show(double v) {
  shown_ = v;
  Invalidate();
  if (Handle()) ::UpdateWindow(Handle());
}

void FXProgress::SetValue(double value) {
  if (!ProgressAcceptsValue(value_, value)) return;
  value_ = value;
  SetText(tvr::IntToText(std::llround(value)));
  NotifyAccessible(EVENT_OBJECT_VALUECHANGE, Handle());
  // A new value during a glide starts a new glide from where the bar is now.
  glide_.StopAndWait();
  if (!Animations || !ThemeManager().AnimationsEnabled() || !Handle() || !::IsWindowVisible(Handle())) {
    Show(value);
    return;
  }
  const double from = shown_, to = value;
  glide_.Start(
      [this, from, to](FXWorker& worker) {
        for (int s = 1; s <= ProgressGlideSteps && !worker.StopRequested(); ++s) {
          const double v = ProgressGlideValue(from, to, s);
          bridge_.Invoke([this, v] { Show(v); });
          if (s < ProgressGlideSteps) ::Sleep(ProgressGlideStepMs);
        }
      },
      THREAD_PRIORITY_LOWEST);
}

void FXProgress::DescribeAccessible(FXAccessibleDescription& d) {
  FXControl::DescribeAccessible(d);
  d.Role = ROLE_SYSTEM_PROGRESSBAR;
  d.State |= STATE_SYSTEM_READONLY;
  if (kind_ == FXProgressKind::Intermediate) d.State |= STATE_SYSTEM_BUSY;
  d.Value = tvr::IntToText(std::llround(value_)) + u"%";
}

void FXProgress::SetProgressKind(FXProgressKind kind) {
  kind_ = kind;
  if (Handle()) {
    if (kind == FXProgressKind::Intermediate) ::SetTimer(Handle(), MarqueeTimer, 16, nullptr);
    else ::KillTimer(Handle(), MarqueeTimer);
  }
  Invalidate();
}

LRESULT FXProgress::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_TIMER && wp == MarqueeTimer) {
    marquee_ = (marquee_ + 2) % 200;
    Invalidate();
    return 0;
  }
  if (msg == WM_NCHITTEST) return HTTRANSPARENT;
  return FXControl::HandleMessage(msg, wp, lp);
}

void FXProgress::Paint(FXCanvas& c) {
  const FXColorSet& colors = CurrentColors();
  const FXColor back = BackgroundColor();
  c.Clear(back);
  const float h = c.Sf(4);
  const float y = (c.Height() - h) / 2.0f;
  const float w = static_cast<float>(c.Width()) - 2;
  // The rail: a thin line, the bar: a thicker rounded stroke over it.
  const FXColor rail = colors.highContrast ? colors.foreground : BlendColor(back, colors.foreground, 0.45);
  c.FillRound(Gdiplus::RectF(1, y + h / 2 - c.Sf(0.5f), w, c.Sf(1)), c.Sf(0.5f), rail);
  FXColor bar = colors.accent;
  if (kind_ == FXProgressKind::Paused && !colors.highContrast) bar = 0x00B9FF;
  if (kind_ == FXProgressKind::Error && !colors.highContrast) bar = 0x2B1CC4;
  if (kind_ == FXProgressKind::Intermediate) {
    const float seg = w * 0.3f;
    const float x = (w + seg) * marquee_ / 200.0f - seg;
    const float l = std::max(1.0f, x), r = std::min(w, x + seg);
    if (r > l) c.FillRound(Gdiplus::RectF(l, y, r - l, h), h / 2, bar);
    return;
  }
  const float len = w * static_cast<float>(std::clamp(shown_, 0.0, 100.0) / 100.0);
  if (len > 0.5f) c.FillRound(Gdiplus::RectF(1, y, std::max(len, h), h), h / 2, bar);
}

}  // namespace vexa
