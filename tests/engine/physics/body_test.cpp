/*
 * Drops, throws and pushes rigid bodies and compares their motion with values worked out by hand.
 * Bodies adds a wreck builder to the physics fixture, and the tests advance time through Frames,
 * 30 to the second. They cover free fall, bouncing, coming to rest, waking, kinematic bodies and
 * fast passes through triggers. Positions and velocities are read between frames, after the
 * physics has written them back.
 */
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "physics_fixture.h"

using namespace dt;
using namespace dt::test;

namespace {

struct Bodies : PhysicsFixture {
  // A wreck: a dynamic body with a box collider, as the crash sequence makes one.
  Rigidbody* Wreck(const Vector3& pos, const Vector3& size = {1.2f, 1.5f, 2.5f}) {
    GameObject* go = Object("wreck", pos);
    auto* rb = go->AddComponent<Rigidbody>();
    rb->mass = 800;
    AddBox(go, size, false);
    return rb;
  }
  // Uses the collider's world bounds, so it holds for a turned box too. The body must have a
  // BoxCollider.
  static float Lowest(Rigidbody* rb) {
    auto* box = rb->GetComponent<BoxCollider>();
    return box->bounds().min().y;
  }
};

TEST_F(Bodies, FallsUnderGravityWithScaledTime) {
  Rigidbody* rb = Wreck({0, 20, 0});
  Frames(15);  // 0.5 s
  EXPECT_NEAR(rb->velocity.y, -9.81f * 0.5f, 0.02f);
  // The exact fall is 1.226. One velocity-then-position step per frame would give 9.81 / 900 * 120
  // = 1.308, outside the tolerance of 0.05.
  EXPECT_NEAR(rb->transform().position().y, 20 - 0.5f * 9.81f * 0.25f, 0.05f);
  EXPECT_NEAR(rb->transform().position().x, 0, 1e-5);

  // Frozen at time scale 0, and on again afterwards.
  Vector3 pos = rb->transform().position();
  Vector3 vel = rb->velocity;
  Time::SetTimeScale(0);
  rb->AddForce({0, 5000, 0});  // held until time runs again
  Frames(10);
  EXPECT_EQ(rb->transform().position(), pos);
  EXPECT_EQ(rb->velocity, vel);
  Time::SetTimeScale(1);
  Frames(1);
  EXPECT_LT(rb->transform().position().y, pos.y);
  // The held force acts for one frame: 5000 / 800 = 6.25 up against 9.81 down, over 1/30 s,
  // changes the velocity by about -0.119.
  EXPECT_NEAR(rb->velocity.y, vel.y + (5000.0f / 800 - 9.81f) / 30, 0.02f);
}

TEST_F(Bodies, BouncesALittleThenSettlesOnTheGround) {
  Rigidbody* rb = Wreck({0, 5, 0}, {1, 1, 1});
  float peakAfterBounce = 0;
  bool landed = false;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    float y = rb->transform().position().y;
    // The body starts by falling, so a clear upward speed can only come from a bounce.
    if (rb->velocity.y > 0.5f) landed = true;
    if (landed) peakAfterBounce = std::max(peakAfterBounce, y);
    EXPECT_GT(Lowest(rb), -0.05f) << "never sinks into the ground, frame " << i;
  }
  EXPECT_TRUE(landed) << "it bounced";
  EXPECT_GT(peakAfterBounce, 0.55f);
  EXPECT_LT(peakAfterBounce, 1.5f) << "a little, not back to where it fell from";
  EXPECT_TRUE(rb->IsSleeping());
  EXPECT_NEAR(rb->transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(rb->velocity, Vector3(0));
}

struct Tumble {
  const char* name;
  Vector3 velocity, spin;  // spin in radians per second
};

TEST_F(Bodies, ATumblingWreckLosesSpeedAndSpinAndRestsOnAFace) {
  const Tumble cases[] = {
      {"thrown forward", {0, 3, 12}, {4, 0, 0}},
      {"rolled sideways", {6, 2, 0}, {0, 1, -7}},
      {"spun every way", {3, 4, 5}, {5, 6, -4}},
      {"dropped flat", {0, 0, 0}, {0, 0, 0}},
  };
  const Vector3 size{1.2f, 1.5f, 2.5f};
  for (const auto& c : cases) {
    Rigidbody* rb = Wreck({0, 2, 0}, size);
    rb->velocity = c.velocity;
    rb->angularVelocity = c.spin;
    Frames(10 * 30);
    EXPECT_TRUE(rb->IsSleeping()) << c.name;
    EXPECT_NEAR(Lowest(rb), 0, 0.02f) << c.name;
    // On a face: the centre stands at one of the half sizes above the ground.
    float h = rb->transform().position().y;
    // The half sizes are 0.6, 0.75 and 1.25. A box balanced on its longest edge would stand at
    // about 0.96, which is 0.21 from the nearest of them and fails.
    float best = std::min({std::fabs(h - 0.6f), std::fabs(h - 0.75f), std::fabs(h - 1.25f)});
    EXPECT_LT(best, 0.03f) << c.name << " rests at height " << h;
    Vector3 p = rb->transform().position();
    EXPECT_LT(std::hypot(p.x, p.z), 30) << c.name << ": friction stopped it";
    // Destroy only marks the object; the frame that follows removes it, so the next wreck does not
    // start among the remains of this one.
    world.Destroy(&rb->gameObject());
    Frames(1);
  }
}

TEST_F(Bodies, ForcesWakeASleepingBodyAndBadMassIsLogged) {
  Rigidbody* rb = Wreck({0, 0.5f, 0}, {1, 1, 1});
  Frames(40);
  ASSERT_TRUE(rb->IsSleeping());
  rb->AddForce({0, 4000, 0}, ForceMode::Impulse);  // 5 units per second up for 800 kg
  // In 0.1 s the box climbs about 0.5 less 0.05 for gravity, from 0.5 to roughly 0.95.
  Frames(3);
  EXPECT_FALSE(rb->IsSleeping());
  EXPECT_GT(rb->transform().position().y, 0.7f);

  LogCapture log;
  rb->mass = 0;
  Frames(2);
  EXPECT_TRUE(log.ContainsSubstring("mass 0"));
  // Dividing a force by a mass of zero would leave the position infinite or NaN.
  EXPECT_TRUE(std::isfinite(rb->transform().position().y));
}

TEST_F(Bodies, KinematicBodiesAreLeftWhereTheGameHasThem) {
  Rigidbody* rb = Wreck({0, 3, 0});
  rb->isKinematic = true;
  rb->AddForce({100, 0, 0}, ForceMode::VelocityChange);
  Frames(30);
  // Compared exactly: neither gravity nor the velocity change may touch the body.
  EXPECT_EQ(rb->transform().position(), Vector3(0, 3, 0));
  EXPECT_EQ(rb->velocity, Vector3(0));
}

TEST_F(Bodies, AFallingBodyIsSweptThroughTriggers) {
  // A small ball falling from high up passes a thin plate far faster than its own size per frame.
  GameObject* ball = Object("ball", {0, 80, 0});
  ball->AddComponent<Rigidbody>();
  AddSphere(ball, 0.1f, false);
  GameObject* plate = Object("plate", {0, 10, 0});  // above the height of its bounces
  AddBox(plate, {4, 0.05f, 4}, true);
  Hits* plateHits = Listen(plate);
  // After falling 70 units the ball does about 37 units a second, or 1.2 a frame, against its
  // width of 0.2. Checking just the end positions of frames could miss the plate.
  Frames(8 * 30);
  EXPECT_EQ(plateHits->triggerEnters, 1);
  EXPECT_EQ(plateHits->triggerExits, 1);
  EXPECT_NEAR(ball->transform().position().y, 0.1f, 0.02f);
}
}  // namespace
