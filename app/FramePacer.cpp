#include "app/FramePacer.h"

#include <algorithm>

namespace dt::app {

double FramePacer::BeginFrame(Clock::time_point now, double interval) {
  auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval > 0 ? interval : 0));
  double step = interval;
  if (started_) {
    step = std::chrono::duration<double>(now - last_).count();
    // The next start is one period after this frame's planned start, so sleep overshoot does not
    // add up. More than a period behind: the schedule starts again from now.
    next_ += period;
    if (next_ < now) next_ = now + period;
  } else {
    next_ = now + period;
  }
  started_ = true;
  last_ = now;
  return step;
}

double FramePacer::SecondsUntilNextFrame(Clock::time_point now) const {
  if (!started_ || now >= next_) return 0;
  return std::chrono::duration<double>(next_ - now).count();
}

void IdleRate::FrameShown(bool changed) {
  if (!changed) {
    checking_ = false;
    if (++stillFrames_ >= kStillFramesBeforeIdle) idle_ = true;
    return;
  }
  stillFrames_ = 0;
  if (!idle_) return;
  if (checking_) {
    // Two changed pictures in a row: an animation.
    idle_ = checking_ = false;
  } else {
    checking_ = true;
  }
}

double IdleRate::Interval(double target) const {
  return idle_ && !checking_ ? std::max(target, kIdleInterval) : target;
}

}  // namespace dt::app
