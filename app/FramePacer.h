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

// How often a window steps. While its picture changes, at the target rate; once the picture has
// stood still for half a second, at a tenth of a second: the game's timers run on real time, so
// they stay right, and a still menu costs next to nothing. A single changed picture while idle (a
// label ticking over, a popup appearing) is followed by one frame at the target rate: when that one
// changes too, something is moving and the full rate is back; when it does not, the window stays
// idle instead of stepping half a second at the full rate for every tick.
class IdleRate {
 public:
  static constexpr int kStillFramesBeforeIdle = 15;
  static constexpr double kIdleInterval = 0.1;

  // After each window frame: whether its picture differed from the one on screen.
  void FrameShown(bool changed);
  // Stepping slowly; an event (a touch) then starts the next frame at once.
  bool idle() const { return idle_; }
  // The interval to the next frame for a target interval.
  double Interval(double target) const;

 private:
  int stillFrames_ = 0;  // frames in a row whose picture was the one already shown
  bool idle_ = false;
  bool checking_ = false;  // idle, and the last picture changed: the next frame comes at the target rate
};

}  // namespace dt::app
