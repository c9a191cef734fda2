/*
 * Static frame clock whose BeginFrame limits each step first, then feeds it to real and scaled
 * time.
 */
#include "engine/core/Time.h"

#include "engine/core/Trace.h"

namespace dt {
void Time::SetTimeScale(float scale) {
  if (scale < 0) scale = 0;
  if (scale != timeScale_) Trace::TimeScale(scale);
  timeScale_ = scale;
}

void Time::BeginFrame(double realStep) {
  if (realStep < 0) realStep = 0;
  if (realStep > maxDelta_) realStep = maxDelta_;
  ++frameCount_;
  unscaledDelta_ = realStep;
  realtime_ += realStep;
  // With the default limit, a 2 s step at scale 0.5 gives 0.125 here.
  delta_ = realStep * timeScale_;
  time_ += delta_;
}

void Time::Reset() {
  delta_ = unscaledDelta_ = time_ = realtime_ = 0;
  frameCount_ = 0;
  timeScale_ = 1;
  maxDelta_ = 0.25f;
}
}  // namespace dt
