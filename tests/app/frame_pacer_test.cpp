#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/FramePacer.h"
#include "engine/core/Time.h"
#include "engine/scene/World.h"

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


// Interval after each frame of a sequence: '#' a changed picture, '.' the one already shown.
std::vector<double> IntervalsAfter(const std::string& frames) {
  IdleRate r;
  std::vector<double> out;
  for (char f : frames) {
    r.FrameShown(f == '#');
    out.push_back(r.Interval(kInterval));
  }
  return out;
}

TEST(IdleRate, FullRateWhilePicturesChangeSlowOnlyWhenStill) {
  const std::string still(IdleRate::kStillFramesBeforeIdle, '.');
  const double idle = IdleRate::kIdleInterval;
  struct Case {
    const char* what;
    std::string frames;
    double lastInterval;
  } cases[] = {
      {"driving: every picture changes", std::string(300, '#'), kInterval},
      {"a changed picture now and then keeps the full rate", std::string(100, '#') + "..#...#.", kInterval},
      {"still for half a second", "#" + still, idle},
      {"one frame short of it", "#" + still.substr(1), kInterval},
      {"a tick while idle: the next frame comes at once", "#" + still + "#", kInterval},
      {"and the window stays idle when that one is still", "#" + still + "#.", idle},
      {"a tick every few frames stays idle", "#" + still + "#...#...#..", idle},
      {"two changes in a row: moving, the full rate is back", "#" + still + "##.", kInterval},
      {"and idle again after half a second still", "#" + still + "##" + still, idle},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(IntervalsAfter(c.frames).back(), c.lastInterval) << c.what;
}

// The desktop loop on a fake clock: the pacer's wait, the idle rate, the world's frame. Waits of the
// game on game and on real time must end on time although a still screen steps only every tenth of
// a second: no later than one idle interval after they are due, and game time keeps up with the
// clock (idle steps are whole, neither clamped nor dropped).
struct Host : Component {};
Routine MarkAfter(WaitAwaiter wait, double* firedAt, double (*clock)()) {
  co_await wait;
  *firedAt = clock();
}

TEST(IdleRate, TheGamesTimersStayOnTimeWhileTheWindowIsIdle) {
  Time::Reset();
  World world;
  Host* host = world.CreateGameObject("host")->AddComponent<Host>();
  FramePacer pacer;
  IdleRate rate;
  double gameFired = -1, realFired = -1, gameDue = 0, realDue = 0, now = 0, lastStart = 0;
  int idleFrames = 0;
  for (int frame = 0; now < 6; ++frame) {
    if (frame == 1) {
      gameDue = Time::timeAsDouble() + 2.5;
      realDue = Time::realtimeSinceStartupAsDouble() + 4.25;
      host->StartCoroutine(MarkAfter(WaitForSeconds(2.5f), &gameFired, [] { return Time::timeAsDouble(); }));
      host->StartCoroutine(MarkAfter(WaitForSecondsRealtime(4.25f), &realFired,
                                     [] { return Time::realtimeSinceStartupAsDouble(); }));
    }
    lastStart = now;
    world.RunFrame(pacer.BeginFrame(At(now * 1000), rate.Interval(kInterval)));
    rate.FrameShown(frame == 0);
    idleFrames += rate.idle();
    // The wait, with a wake-up 3 ms late now and then, as a busy machine gives.
    now += pacer.SecondsUntilNextFrame(At(now * 1000)) + (frame % 7 == 3 ? 0.003 : 0);
  }
  ASSERT_GT(idleFrames, 40) << "the loop must have stepped at the idle rate";
  const double late = IdleRate::kIdleInterval + 0.003 + 1e-6;
  EXPECT_GE(gameFired, gameDue - 1e-6);
  EXPECT_LE(gameFired, gameDue + late);
  EXPECT_GE(realFired, realDue - 1e-6);
  EXPECT_LE(realFired, realDue + late);
  EXPECT_NEAR(Time::timeAsDouble(), lastStart + kInterval, 1e-6) << "game time fell behind the clock";
}

}  // namespace
}  // namespace dt::app
