#pragma once
// The frame clock. The engine reads the real step once per frame (Time::BeginFrame) and every reader
// sees the same record for the whole frame. Scaled time is real time times `timeScale`, computed here
// and nowhere else. A real step longer than `maximumDeltaTime` (a hidden tab, a debugger stop) is
// clamped for every clock, so nothing jumps; tests drive the clock with fixed steps.
#include <cstdint>

namespace dt {
class Time {
 public:
  static float deltaTime() { return float(delta_); }                 // scaled seconds of this frame
  static float unscaledDeltaTime() { return float(unscaledDelta_); } // real seconds of this frame
  static float time() { return float(time_); }                       // scaled seconds since start
  static double timeAsDouble() { return time_; }
  static float unscaledTime() { return float(realtime_); }
  static float realtimeSinceStartup() { return float(realtime_); }
  static double realtimeSinceStartupAsDouble() { return realtime_; }
  static int64_t frameCount() { return frameCount_; }
  static float timeScale() { return timeScale_; }
  // Negative values read as 0. The change takes effect from the next frame's step and is traced.
  static void SetTimeScale(float scale);
  static float maximumDeltaTime() { return maxDelta_; }
  static void SetMaximumDeltaTime(float seconds) { maxDelta_ = seconds; }

  // Engine side: start a frame with the measured real step.
  static void BeginFrame(double realStep);
  // Back to time 0, frame 0, scale 1 (a new engine or test).
  static void Reset();

 private:
  static inline double delta_ = 0, unscaledDelta_ = 0, time_ = 0, realtime_ = 0;
  static inline int64_t frameCount_ = 0;
  static inline float timeScale_ = 1;
  static inline float maxDelta_ = 0.25f;
};
}  // namespace dt
