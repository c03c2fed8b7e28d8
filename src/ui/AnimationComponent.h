#pragma once
// Integer animation of a named property of a control ("Left" for the page slide). The steps run
// on a worker thread; every property write and the start and finish events run synchronously on
// the main thread.

#include <functional>
#include <string>

#include "ui/Controls.h"
#include "ui/MainThread.h"
#include "ui/logic/Easing.h"

namespace vexa {

class FXIntAnim {
 public:
  FXIntAnim();
  ~FXIntAnim();
  FXIntAnim(const FXIntAnim&) = delete;
  FXIntAnim& operator=(const FXIntAnim&) = delete;

  FXControl* Component = nullptr;
  std::u16string PropertyName;
  bool StartFromCurrent = true;
  int StartValue = 0;
  int EndValue = 0;
  double Duration = 1.0;  // seconds
  int Steps = 0;          // 0: derived from the duration
  FXAnimationKind Kind = FXAnimationKind::Linear;
  bool LatencyAdjustments = false;
  int64_t Tag = 0;
  void* TagObject = nullptr;  // e.g. the page that slides out
  std::function<void(FXIntAnim* sender)> OnStart;
  std::function<void(FXIntAnim* sender)> OnFinish;

  // Ignored while running and when the component lacks the property.
  void Start();
  // Ends the run early (the finish event still fires).
  void Stop();
  bool Running() const { return running_; }

 private:
  FXMainThreadBridge bridge_;
  FXWorker worker_;
  bool running_ = false;  // main thread only: from Start until OnFinish
};

}  // namespace vexa
