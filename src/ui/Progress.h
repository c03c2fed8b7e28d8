#pragma once
// Progress bar (window class "FXProgress"); its window text is the value in percent ("40").
// A new value glides from the shown one in 25 steps 10 ms apart, driven by a low-priority
// worker that repaints through the main thread (not where the system's animations are off).

#include <memory>

#include "ui/Controls.h"
#include "ui/MainThread.h"

namespace vexa {

enum class FXProgressKind : uint8_t { Normal, Intermediate, Paused, Error };

class FXProgress : public FXControl {
 public:
  explicit FXProgress(FXControl* parent);
  ~FXProgress() override;

  double Value() const { return value_; }
  // Ignored outside 0..100 and when equal to the current value.
  void SetValue(double value);
  // The value drawn right now (differs from Value during a glide).
  double ShownValue() const { return shown_; }
  bool Animations = true;
  FXProgressKind ProgressKind() const { return kind_; }
  void SetProgressKind(FXProgressKind kind);

 protected:
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp) override;
  void Paint(FXCanvas& canvas) override;
  void DescribeAccessible(FXAccessibleDescription& d) override;
  bool TextIsName() const override { return false; }

 private:
  void Show(double v);
  double value_ = 0;
  double shown_ = 0;
  FXProgressKind kind_ = FXProgressKind::Normal;
  int marquee_ = 0;
  FXMainThreadBridge bridge_;
  FXWorker glide_;
};

}  // namespace vexa
