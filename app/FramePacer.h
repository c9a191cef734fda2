#pragma once
// Frame timing of the desktop loop: frames start on a schedule one interval apart, the loop sleeps
// until the next start, and each frame gets the real time since the previous one. A frame that
// runs late pushes the schedule back instead of making the following frames rush to catch up.
// Times are passed in, so tests drive it with a fake clock.
#include <chrono>

namespace dt::app {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts a frame at `now` and returns its real step in seconds: the time since the previous
  // frame's start, or `interval` for the first frame and the first one after Reset.
  double BeginFrame(Clock::time_point now, double interval);
  // When the next frame should start.
  Clock::time_point nextFrameTime() const { return next_; }
  // Seconds to wait at `now` before the next frame (0 when it is due).
  double SecondsUntilNextFrame(Clock::time_point now) const;
  // Forgets the previous frame (after a pause: the time spent paused is not a step).
  void Reset() { started_ = false; }

 private:
  bool started_ = false;
  Clock::time_point last_{}, next_{};
};

}  // namespace dt::app
