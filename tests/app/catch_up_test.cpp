#include <gtest/gtest.h>

#include <cmath>

#include "app/CatchUp.h"

namespace dt::app {
namespace {

constexpr double kStep = 1.0 / 30;

// Runs refreshes every `refreshMs` (plus a jitter pattern) for `seconds` and counts the game frames.
int FramesOver(double seconds, double refreshMs, double jitterMs = 0) {
  CatchUp c{CatchUp::Rules{}};
  c.Restart(0, 0);
  int frames = 0;
  int i = 1;
  for (double t = refreshMs; t <= seconds * 1000 + 1e-9; t += refreshMs, ++i) {
    double jitter = (i % 2 ? 1 : -1) * jitterMs;
    frames += c.StepsDue((t + jitter) / 1000, kStep);
  }
  return frames;
}

TEST(CatchUp, GameFramesFollowTheClockAtAnyRefreshRate) {
  struct Case {
    const char* what;
    double refreshMs, jitterMs;
    int framesInTenSeconds;
  } cases[] = {
      {"60 Hz display", 1000.0 / 60, 0, 300},
      {"60 Hz with 1.5 ms jitter", 1000.0 / 60, 1.5, 300},
      {"30 Hz display", 1000.0 / 30, 0, 300},
      {"30 Hz with 2 ms jitter", 1000.0 / 30, 2, 300},
      {"120 Hz display", 1000.0 / 120, 0, 300},
      {"slow device, 10 refreshes a second: 3 or 4 frames each", 100, 0, 300},
  };
  for (const Case& c : cases) {
    int frames = FramesOver(10, c.refreshMs, c.jitterMs);
    EXPECT_NEAR(frames, c.framesInTenSeconds, 1) << c.what;
  }
}

TEST(CatchUp, ATooSlowDeviceRunsSlowerInsteadOfFallingBehind) {
  // 5 refreshes a second owe 6.7 frames each; at most 4 run, and the rest is dropped, not owed.
  CatchUp c{CatchUp::Rules{}};
  c.Restart(0, 0);
  for (int i = 1; i <= 50; ++i) {
    EXPECT_EQ(c.StepsDue(i * 0.2, kStep), 4) << "refresh " << i;
    EXPECT_LE(c.pendingSeconds(), kStep) << "nothing piles up";
  }
}

TEST(CatchUp, StallsAndClockSteps) {
  CatchUp c{CatchUp::Rules{}};
  c.Restart(10, 0);
  EXPECT_EQ(c.StepsDue(15, kStep), 4) << "a 5 s stall counts as 0.25 s: 7.5 frames owed, 4 run";
  EXPECT_EQ(c.StepsDue(15 + kStep, kStep), 1) << "then the game goes on at its rate";
  EXPECT_EQ(c.StepsDue(14, kStep), 0) << "a clock that goes back owes nothing";
  EXPECT_EQ(c.StepsDue(14 + kStep, kStep), 1);

  c.Restart(100, 0);  // back from a hidden tab
  EXPECT_EQ(c.StepsDue(100 + 0.01, kStep), 0) << "the time spent hidden is not owed";
  c.Restart(200, kStep);  // the page's first animation frame
  EXPECT_EQ(c.StepsDue(200, kStep), 1);
}

}  // namespace
}  // namespace dt::app
