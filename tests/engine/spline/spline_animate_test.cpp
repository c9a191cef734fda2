/*
 * Moves an object along a spline route in fixed frames and checks its distance, position and
 * facing, along with pausing, looping and changes of route. Build sets up a route and a mover,
 * Frames advances the world, and the tests compare the mover's state with arithmetic on speed and
 * time. At 30 frames a second, a speed of 6 gives 0.2 units a frame. The expected numbers depend
 * on that step, so frame counts, speeds and route lengths have to change together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"

namespace dt {
namespace {

constexpr double kFrame = 1.0 / 30;

// A world with one route and one mover on it.
struct RouteFixture : ::testing::Test {
  // Time is static, and one test below leaves its scale at 0.5; without the reset that would halve
  // the distances in tests run after it.
  RouteFixture() { Time::Reset(); }
  World world;
  SplineContainer* route = nullptr;
  SplineAnimate* mover = nullptr;

  // The order matters: the route gets its knots before the mover is attached, because SetContainer
  // places the mover at the route's start. The world owns both objects; the fixture keeps plain
  // pointers.
  void Build(std::vector<Vector3> knots, bool closed = false, float speed = 6) {
    route = world.CreateGameObject("route")->AddComponent<SplineContainer>();
    route->SetKnots(std::move(knots), closed);
    mover = world.CreateGameObject("car")->AddComponent<SplineAnimate>();
    mover->MaxSpeed = speed;
    mover->SetContainer(route);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) world.RunFrame(kFrame);
  }
  Vector3 Pos() const { return mover->transform().position(); }
};

// An S-bend with unevenly spaced knots.
const std::vector<Vector3> kBend = {{0, 0, 0}, {0, 0, 8}, {1, 0, 10}, {6, 0, 11}, {8, 0, 14}, {8, 0, 40}};

// In 120 frames the mover covers 24 units, less than the 40 the route spans in z, so the end of
// the route does not interfere.
TEST_F(RouteFixture, MovesEqualArcDistancesPerFrameOnACurve) {
  Build(kBend, false, 6);
  ASSERT_NEAR(glm::length(Pos()), 0, 1e-5f);  // the new route puts it at its start
  const float step = 6 * float(kFrame);
  Vector3 prev = Pos();
  for (int i = 1; i <= 120; ++i) {
    Frames(1);
    EXPECT_NEAR(mover->distance, i * step, 1e-3f);
    // The straight line between two positions is slightly shorter than the arc travelled, hence a
    // tolerance of one percent of the step.
    EXPECT_NEAR(glm::length(Pos() - prev), step, step * 0.01f) << "frame " << i;
    EXPECT_LT(glm::length(Pos() - route->PositionAtDistance(mover->distance)), 1e-5f);
    prev = Pos();
  }
}

TEST_F(RouteFixture, FacesAlongTheRouteWithWorldUp) {
  Build({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 4, 20}});
  // Ninety frames make 18 units, which takes the mover round the first corner and along the second
  // leg.
  for (int i = 0; i < 90; ++i) {
    Frames(1);
    Vector3 tangent = route->TangentAtDistance(mover->distance);
    EXPECT_GT(glm::dot(mover->transform().forward(), tangent), 0.9999f) << i;
    EXPECT_NEAR(glm::dot(mover->transform().right(), Vector3(0, 1, 0)), 0, 1e-4f);  // no roll
    EXPECT_GT(mover->transform().up().y, 0);
  }
  // Without alignment only the position follows.
  mover->alignment = SplineAnimate::AlignmentMode::None;
  Quaternion before = mover->transform().rotation();
  Frames(10);
  EXPECT_EQ(mover->transform().rotation(), before);
}

TEST_F(RouteFixture, DisablingStopsExactlyWhereItIsAndEnablingContinues) {
  Build(kBend, false, 6);
  Frames(20);
  const Vector3 stopPos = Pos();
  const Quaternion stopRot = mover->transform().rotation();
  const float stopDist = mover->distance;
  mover->SetEnabled(false);
  Frames(15);
  EXPECT_EQ(Pos(), stopPos);
  EXPECT_EQ(mover->transform().rotation(), stopRot);
  EXPECT_EQ(mover->distance, stopDist);
  mover->SetEnabled(true);
  // Ten frames add 2 units to the stored distance. The 15 disabled frames must add nothing, not
  // even as a catch-up jump on enabling.
  Frames(10);
  EXPECT_NEAR(mover->distance, stopDist + 10 * 6 * float(kFrame), 1e-4f);
}

TEST_F(RouteFixture, SpeedChangeKeepsThePositionAndPauseHolds) {
  Build(kBend, false, 6);
  Frames(30);
  const float d = mover->distance;
  mover->MaxSpeed = 12;
  // Distance is kept as such and not derived from elapsed time. After one second at speed 6 it is
  // 6; time multiplied by the new speed would make it jump to 12.
  EXPECT_EQ(mover->distance, d);
  Frames(1);
  EXPECT_NEAR(mover->distance, d + 12 * float(kFrame), 1e-4f);

  mover->Pause();
  const Vector3 held = Pos();
  Frames(5);
  EXPECT_EQ(Pos(), held);
  EXPECT_FALSE(mover->IsPlaying());
  mover->Play();
  Frames(1);
  EXPECT_GT(mover->distance, d + 12 * float(kFrame));
}

TEST_F(RouteFixture, ScaledTimeDrivesIt) {
  Build(kBend, false, 6);
  // Once is the mode that stops playing at an end, so it is the one in which a mover with no
  // progress could be mistaken for a finished one.
  mover->loopMode = SplineAnimate::LoopMode::Once;
  Time::SetTimeScale(0);
  Frames(10);
  EXPECT_EQ(mover->distance, 0);
  EXPECT_TRUE(mover->IsPlaying());  // standing still at the start is not the end of a Once route
  Time::SetTimeScale(0.5f);
  Frames(10);
  // Half scale turns speed 6 into 3, so ten frames cover 1 unit. The ten frames at scale 0
  // contribute nothing.
  EXPECT_NEAR(mover->distance, 10 * 3 * float(kFrame), 1e-4f);
}

TEST_F(RouteFixture, LoopModesAtTheEndOfTheRoute) {
  Build({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}}, false, 6);  // a 6-unit route: one second per pass
  struct Case {
    SplineAnimate::LoopMode mode;
    int frames;
    float distance;
    bool playing;
    float facingZ;  // forward.z: +1 outwards, -1 on the way back
  };
  // 45 frames cover 9 units on the 6-unit route: Once stops at 6, Loop wraps to 9 - 6 = 3, and
  // PingPong turns back to 6 - 3 = 3. After 75 frames, 15 units are two full passes and 3 more, so
  // PingPong faces outwards again.
  const Case cases[] = {
      {SplineAnimate::LoopMode::Once, 45, 6, false, 1},
      {SplineAnimate::LoopMode::Loop, 45, 3, true, 1},
      {SplineAnimate::LoopMode::PingPong, 45, 3, true, -1},
      {SplineAnimate::LoopMode::PingPong, 75, 3, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode) * 100 + c.frames);
    mover->loopMode = c.mode;
    // Each case needs a fresh start, since the Once case leaves the mover stopped at the end. The
    // mode is set first so that the new run begins under it.
    mover->Restart(true);
    Frames(c.frames);
    EXPECT_NEAR(mover->distance, c.distance, 1e-3f);
    // The route is straight along z from the origin, so z equals the distance.
    EXPECT_NEAR(Pos().z, c.distance, 1e-3f);
    EXPECT_EQ(mover->IsPlaying(), c.playing);
    EXPECT_NEAR(mover->transform().forward().z, c.facingZ, 1e-4f);
  }
}

TEST_F(RouteFixture, ClosedLoopRunsOnSeamlessly) {
  Build({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true, 20);
  const float L = route->Length();
  Vector3 prev = Pos();
  for (int i = 0; i < 90; ++i) {  // 60 units: well past the seam
    Frames(1);
    EXPECT_NEAR(glm::length(Pos() - prev), 20 * float(kFrame), 0.02f) << i;
    prev = Pos();
  }
  // The four sides add up to 40 and the curve is somewhat longer, so 60 units pass the seam once
  // and the distance is what remains after one lap.
  EXPECT_NEAR(mover->distance, std::fmod(60.0f, L), 1e-3f);
}

TEST_F(RouteFixture, WorksInWorldUnitsOnATransformedContainer) {
  Build({{0, 0, 0}, {0, 0, 10}}, false, 3);
  route->transform().localPosition = {5, 1, 0};
  route->transform().localRotation = math::Euler(0, 90, 0);  // local +z becomes world +x
  route->transform().localScale = {2, 2, 2};
  // The container was moved, turned and scaled after the mover had been placed, so it has to be
  // put at the start again.
  mover->Restart(true);
  EXPECT_NEAR(route->Length(), 20, 1e-4f);
  EXPECT_LT(glm::length(Pos() - Vector3(5, 1, 0)), 1e-4f);
  // Speed counts in world units: the local length of 10 becomes 20 under scale 2, and 3 units
  // along world +x lead from x = 5 to x = 8. The normalized time is 3 / 20 = 0.15.
  Frames(30);  // 3 world units in one second
  EXPECT_LT(glm::length(Pos() - Vector3(8, 1, 0)), 1e-3f);
  EXPECT_NEAR(mover->NormalizedTime(), 3.0f / 20, 1e-4f);
}

TEST_F(RouteFixture, NewContainerStartsAtItsBeginningAndPlayOnAwakeDecides) {
  Build(kBend);
  Frames(20);
  auto* second = world.CreateGameObject("route2")->AddComponent<SplineContainer>();
  second->SetKnots({{50, 0, 0}, {50, 0, 20}});
  // Must be set before SetContainer, which uses it to decide whether the mover starts on the new
  // route.
  mover->playOnAwake = false;
  mover->SetContainer(second);
  EXPECT_EQ(mover->distance, 0);
  EXPECT_LT(glm::length(Pos() - Vector3(50, 0, 0)), 1e-5f);
  EXPECT_FALSE(mover->IsPlaying());
  Frames(5);
  EXPECT_EQ(mover->distance, 0);
}

TEST_F(RouteFixture, StartUsesPlayOnAwakeAndADestroyedRouteLeavesItStanding) {
  route = world.CreateGameObject("route")->AddComponent<SplineContainer>();
  route->SetKnots({{0, 0, 0}, {0, 0, 10}});
  GameObject* idle;
  {
    World::ConstructionScope scope(world);  // as a builder: fields before Awake/Start
    idle = world.CreateGameObject("idle");
    auto* a = idle->AddComponent<SplineAnimate>();
    a->playOnAwake = false;
    a->SetContainer(route);
    mover = world.CreateGameObject("car")->AddComponent<SplineAnimate>();
    // playOnAwake keeps its default here, so this mover travels while the idle one on the same
    // route stays at 0.
    mover->SetContainer(route);
  }
  Frames(10);
  EXPECT_EQ(idle->GetComponent<SplineAnimate>()->distance, 0);
  EXPECT_GT(mover->distance, 0);

  world.Destroy(&route->gameObject());
  // The route is really gone only after this frame, so the position to hold is read afterwards.
  Frames(1);
  EXPECT_EQ(mover->Container(), nullptr);
  const Vector3 held = Pos();
  Frames(5);
  EXPECT_EQ(Pos(), held);
  // Without a route there is no length to measure against, and the result must be 0, not a stale
  // fraction.
  EXPECT_EQ(mover->NormalizedTime(), 0);
}

}  // namespace
}  // namespace dt
