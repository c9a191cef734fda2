#include <gtest/gtest.h>

#include "app/FramePacer.h"

namespace dt::app {
namespace {
using Clock = FramePacer::Clock;
using Ms = std::chrono::duration<double, std::milli>;

Clock::time_point At(double ms) {
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(Ms(ms + 1e6)));
}
double MsUntilNext(const FramePacer& p, double nowMs) { return p.SecondsUntilNextFrame(At(nowMs)) * 1000; }

constexpr double kInterval = 1.0 / 30;  // 33.3 ms

TEST(FramePacer, StepsAreTheRealTimeBetweenFrames) {
  FramePacer p;
  EXPECT_DOUBLE_EQ(p.BeginFrame(At(0), kInterval), kInterval) << "the first frame has no previous one";
  EXPECT_NEAR(p.BeginFrame(At(35), kInterval), 0.035, 1e-9);
  EXPECT_NEAR(p.BeginFrame(At(100), kInterval), 0.065, 1e-9);
  p.Reset();
  EXPECT_DOUBLE_EQ(p.BeginFrame(At(5000), kInterval), kInterval) << "time spent paused is not a step";
}

TEST(FramePacer, OversleepingDoesNotSlowTheRate) {
  // Each wake-up comes 2 ms late; the schedule stays on 33.3 ms marks, so 30 frames take 1 s.
  FramePacer p;
  double now = 0;
  p.BeginFrame(At(now), kInterval);
  for (int i = 1; i < 30; ++i) {
    now += MsUntilNext(p, now) + 2;
    p.BeginFrame(At(now), kInterval);
  }
  EXPECT_NEAR(now, 29 * 1000.0 / 30 + 2, 0.01);
}

TEST(FramePacer, AFrameThatRanLongDoesNotMakeTheNextOnesRush) {
  FramePacer p;
  p.BeginFrame(At(0), kInterval);
  EXPECT_NEAR(MsUntilNext(p, 10), 1000.0 / 30 - 10, 1e-6) << "the rest of the interval";
  // The frame took 200 ms: the next starts at once, and the one after a full interval later.
  EXPECT_DOUBLE_EQ(MsUntilNext(p, 200), 0);
  p.BeginFrame(At(200), kInterval);
  EXPECT_NEAR(MsUntilNext(p, 200), 1000.0 / 30, 1e-6);
}

TEST(FramePacer, TheIntervalCanChangeBetweenFrames) {
  FramePacer p;
  p.BeginFrame(At(0), 1.0 / 60);
  p.BeginFrame(At(1000.0 / 60), 1.0 / 30);
  EXPECT_NEAR(MsUntilNext(p, 1000.0 / 60), 1000.0 / 30, 1e-6);
}

}  // namespace
}  // namespace dt::app
