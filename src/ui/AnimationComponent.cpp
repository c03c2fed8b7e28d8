#include "ui/AnimationComponent.h"

namespace vexa {

FXIntAnim::FXIntAnim() = default;

FXIntAnim::~FXIntAnim() { worker_.StopAndWait(); }

void FXIntAnim::Stop() {
  worker_.StopAndWait();
  running_ = false;
}

void FXIntAnim::Start() {
  if (running_ || !Component) return;
  int current = 0;
  if (!Component->GetIntProperty(PropertyName, current)) return;
  const int start = StartFromCurrent ? current : StartValue;
  const int end = EndValue;
  const AnimationTiming timing = ComputeAnimationTiming(Duration, Steps);
  const FXAnimationKind kind = Kind;
  const bool adjust = LatencyAdjustments;
  FXControl* component = Component;
  running_ = true;
  const std::u16string property = PropertyName;
  const bool started = worker_.Start([=, this](FXWorker& worker) {
    bridge_.Invoke([this] {
      if (OnStart) OnStart(this);
    });
    int step = 0;
    while (step < timing.steps) {
      const DWORD begun = ::GetTickCount();
      const int value = AnimationStepValue(kind, start, end, step, timing.steps);
      bridge_.Invoke([component, &property, value] { component->SetIntProperty(property, value); });
      if (step == timing.steps - 1) break;
      // A stop jumps to the last step, so the property always ends on the end value.
      if (worker.StopRequested()) {
        step = timing.steps - 1;
        continue;
      }
      const int elapsed = static_cast<int>(::GetTickCount() - begun);
      const NextStep next = NextAnimationStep(step, timing.steps, timing.stepMs, elapsed, adjust);
      if (next.sleepMs > 0) ::Sleep(static_cast<DWORD>(next.sleepMs));
      step = next.step;
    }
    bridge_.Invoke([this] {
      running_ = false;
      if (OnFinish) OnFinish(this);
    });
  });
  if (!started) running_ = false;
}

}  // namespace vexa
