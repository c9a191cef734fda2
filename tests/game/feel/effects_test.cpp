// Vehicle effects in the real scene: the body's noise shake during play only, and the drift zones
// with their 0.3 s hold threshold, pose, skid, smoke and trails.
#include <cmath>

#include "engine/fx/Animator.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "game/driving/CarBodyShake.h"
#include "game/driving/CarWheelRotate.h"
#include "game/driving/RotateMe.h"
#include "game/driving/Car_Random.h"
#include "game/driving/Skid_Draw.h"
#include "tests/game/feel/feel_fixture.h"

using namespace dt;

// Checks the noise function, the pose names and the spinners on their own first, then the body
// shake and the drift zones in the booted scene. In the scene tests the state is set directly
// (touch time, zone type, shake switch), the zone's trigger is called by hand, and stepping the
// clock shows when each effect starts and ends. A drift touches several objects at once: the
// animator's pose flags, the player's audio source, and the smoke, trails and routine held by the
// movement controller.
TEST(BodyShakeNoise, IsSmoothBoundedAndHalfOnTheLattice) {
  using body_shake::PerlinNoise;
  float lo = 1, hi = 0, biggestStep = 0;
  // x runs from -20 to about 32, so negative coordinates and the crossing of zero are covered; y
  // cycles through 97 values up to about 35.5.
  for (int i = 0; i < 4000; ++i) {
    const float x = float(i) * 0.013f - 20.0f, y = float(i % 97) * 0.37f;
    const float v = PerlinNoise(x, y);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    biggestStep = std::max(biggestStep, std::abs(PerlinNoise(x + 0.001f, y) - v));
    // Eight whole-number points are tried, such as (0, 0), (1, 3) and (2, 6).
    if (i % 500 == 0) {
      EXPECT_FLOAT_EQ(PerlinNoise(float(i / 500), float(i % 7)), 0.5f) << "lattice point " << i;
    }
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  EXPECT_LT(lo, 0.3f) << "the noise ranges widely, not just around the middle";
  EXPECT_GT(hi, 0.7f);
  EXPECT_LT(biggestStep, 0.01f) << "a tiny step in the input is a tiny step in the output";
  // Besides repeatability this rules out NaN far from the origin, because NaN never equals itself.
  EXPECT_EQ(PerlinNoise(1e9f, -3.5f), PerlinNoise(1e9f, -3.5f));
  EXPECT_FLOAT_EQ(PerlinNoise(NAN, 0), 0.5f);
}

TEST(DriftPoses, FollowTheZoneAndTheVehicleType) {
  // The types 7 and -1 are outside the named vehicles and must fall back to the car's pose.
  struct Case {
    Drift drift;
    VehicleTypes type;
    const char* pose;
  } cases[] = {{Drift::Left, VehicleTypes::SCOOTER, "Scooter_LD"},   {Drift::Right, VehicleTypes::SCOOTER, "Scooter_RD"},
               {Drift::Left, VehicleTypes::CAR, "Car_LD"},           {Drift::Right, VehicleTypes::CAR, "Car_RD"},
               {Drift::Left, VehicleTypes::TRUCK, "Truck_LD"},       {Drift::Right, VehicleTypes::TRUCK, "Truck_RD"},
               {Drift::Left, VehicleTypes(7), "Car_LD"},             {Drift::Right, VehicleTypes(-1), "Car_RD"},
               {Drift::None, VehicleTypes::CAR, ""},                 {Drift(9), VehicleTypes::TRUCK, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(Skid_Draw::PoseName(c.drift, c.type), c.pose) << int(c.drift) << " / " << int(c.type);
}

TEST(Spinners, TurnInRealTimeAboutTheirOwnAxesAndThePlayersWheelsOnlyWhileDriven) {
  struct Case {
    const char* name;
    bool isPlayerCar, isRotate;
    float timeScale;
    bool turns;
  } cases[] = {{"traffic waiting", false, false, 1, true},
               {"traffic on a frozen screen", false, false, 0, true},
               {"player driving", true, true, 1, true},
               {"player standing", true, false, 1, false}};
  for (const Case& c : cases) {
    // Time is shared by the whole process: the time scale of the row before would leak into this
    // one, and the reset after the loop protects later tests.
    Time::Reset();
    World world;
    GameObject* car = world.CreateGameObject("Car");
    GameObject* wheel = world.CreateGameObject("Wheel", &car->transform());
    wheel->transform().SetLocalEulerAngles(Vector3(0, 90, 0));  // the wheel's own x is the world's -z
    auto* spin = car->AddComponent<CarWheelRotate>();
    spin->leftWheel = {wheel};
    spin->leftWheelRotation = Vector3(2, 0, 0);
    spin->speed = 10;
    spin->isPlayerCar = c.isPlayerCar;
    spin->isRotate = c.isRotate;
    auto* gift = world.CreateGameObject("Gift")->AddComponent<RotateMe>();
    Time::SetTimeScale(c.timeScale);
    // The first frame lets the new components start; the rotations are recorded after it, so only
    // the second frame is measured.
    world.RunFrame(0.1);
    const Quaternion wheelBefore = wheel->transform().localRotation, giftBefore = gift->transform().localRotation;
    world.RunFrame(0.2);
    // A fifth of a second at 2 x 10 degrees a second about the wheel's own x axis.
    const Quaternion expected = wheelBefore * math::Euler(c.turns ? 4.0f : 0.0f, 0, 0);
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit
    // allows about half a degree, so a wheel that failed to make its 4 degree turn would be
    // caught.
    EXPECT_GT(std::abs(glm::dot(wheel->transform().localRotation, expected)), 0.99999f) << c.name;
    EXPECT_GT(std::abs(glm::dot(gift->transform().localRotation, giftBefore * math::Euler(0, 10, 0))), 0.99999f)
        << c.name << ": a gift spins 50 degrees a second whatever the time scale";
  }
  Time::Reset();
}

class BodyShakeTest : public FeelTest {};

TEST_F(BodyShakeTest, TremblesWithinItsBoundsDuringPlayOnlyAndHoldsStillWhenSwitchedOff) {
  Boot();
  CarBodyShake* shake = CarBodyShake::instance;
  ASSERT_NE(shake, nullptr);
  ASSERT_TRUE(Car_Random::instance->carPosition->transform().parent() == &shake->transform())
      << "the model's holder rides on the shaking node";
  Transform& body = shake->transform();
  // Both the bounds and the switched-off pose are measured from the rest pose the component
  // stores, not from the position at this moment.
  const Vector3 rest = shake->originalPosition;
  h().Step(10);
  EXPECT_EQ(body.localPosition, rest) << "no shake on the home screen";

  PlayUntilGameplay();
  Vector3 first = body.localPosition;
  bool moved = false;
  for (int i = 0; i < 60; ++i) {
    h().Step();
    const Vector3 off = body.localPosition - rest;
    // The bound holds for each axis separately, so the length of the whole offset may exceed
    // shakeIntensity.
    for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(off[k]), shake->shakeIntensity + 1e-5f);
    // Undoing the rest rotation first leaves only the turn added by the shake, whatever way the
    // body faces at rest.
    const Vector3 turn = math::ToEuler(glm::inverse(shake->originalRotation) * body.localRotation);
    for (int k = 0; k < 3; ++k) {
      // Angles above 180 are small turns the other way: 359.5 counts as 0.5.
      const float deg = turn[k] > 180 ? 360 - turn[k] : turn[k];
      ASSERT_LE(deg, shake->rotationIntensity + 0.01f);
    }
    moved = moved || glm::length(body.localPosition - first) > 1e-3f;
  }
  EXPECT_TRUE(moved);

  // Paused: the body keeps the pose it had.
  gm().PausePanelController(true);
  // One frame lets the pause take hold before the pose is recorded; the ten after it must not
  // change it.
  h().Step();
  const Vector3 frozen = body.localPosition;
  h().Step(10);
  EXPECT_EQ(body.localPosition, frozen);
  gm().PausePanelController(false);
  h().Step();

  // Switched off during play, the body must return to its rest pose exactly, so the comparison has
  // no tolerance.
  shake->isCarShake = false;
  for (int i = 0; i < 5; ++i) {
    h().Step();
    EXPECT_EQ(body.localPosition, shake->originalPosition);
    EXPECT_EQ(body.localRotation, shake->originalRotation);
  }
}

// The smoke and trail helpers look only at the scooter's lists, so they are meaningful only while
// the scooter is driven. Null entries in those lists are skipped.
class DriftZoneTest : public FeelTest {
 protected:
  Skid_Draw& Zone() { return FirstInShownLevel<Skid_Draw>("the first level has drift zones"); }
  bool SmokeOn() {
    for (const auto& p : movement().smokeScooterParticles)
      if (p && p->isPlaying()) return true;
    return false;
  }
  bool TrailsOn() {
    for (const auto& t : movement().trailScooterRenderers)
      if (t && t->emitting) return true;
    return false;
  }
  // Counts the pose flags that are set across all vehicle types, so a flag left on for another
  // type or side is noticed too.
  int PosesSet() {
    int n = 0;
    for (const char* pose : {"Scooter_LD", "Scooter_RD", "Car_LD", "Car_RD", "Truck_LD", "Truck_RD"})
      n += player().carAnimator->GetBool(pose);
    return n;
  }
};

TEST_F(DriftZoneTest, AHoldBelowThreeTenthsShowsNothingAndAtThreeTenthsEverything) {
  for (float held : {0.29f, 0.3f}) {
    SCOPED_TRACE(held);
    Boot();
    PlayUntilGameplay();
    ASSERT_EQ(gm().currentVehicle, VehicleTypes::SCOOTER);
    Skid_Draw& zone = Zone();
    zone.driftType = Drift::Right;
    const int skidsBefore = heard().Count(sound().carSkid);
    // No frame runs between this line and the trigger, so the zone reads exactly this hold time.
    movement().touchTime = held;
    zone.OnTriggerEnter(PlayerCollider());
    // Both sides come from the same literal 0.3f, so the comparison is exact and the second row
    // counts as long enough.
    const bool shows = held >= 0.3f;
    EXPECT_EQ(player().carAnimator->GetBool("Scooter_RD"), shows);
    EXPECT_EQ(SmokeOn(), shows);
    EXPECT_EQ(TrailsOn(), shows);
    EXPECT_EQ(heard().Count(sound().carSkid) - skidsBefore, shows ? 1 : 0);
    EXPECT_FALSE(movement()._activeDriftRoutine.IsRunning() && !shows) << "a drift that ended at once leaves no mark";
    if (!shows) continue;
    // 1.05 s is just past the pose's one second; with the later 1.0 s the total is 2.05 s, just
    // past the two seconds of smoke and trails.
    h().StepSeconds(1.05);
    EXPECT_EQ(PosesSet(), 0) << "the pose lasts one second";
    EXPECT_FALSE(player().audioSource->isPlaying());
    EXPECT_TRUE(SmokeOn()) << "smoke and trails last two";
    h().StepSeconds(1.0);
    EXPECT_FALSE(SmokeOn());
    EXPECT_FALSE(TrailsOn());
  }
}

TEST_F(DriftZoneTest, TwoZonesWithinASecondShareOneSmokeAndTheFirstPoseRoutineClearsBoth) {
  Boot();
  PlayUntilGameplay();
  Skid_Draw& zone = Zone();
  movement().touchTime = 1;
  zone.driftType = Drift::Left;
  zone.OnTriggerEnter(PlayerCollider());
  // A copy of the handle is kept so that the second zone can be shown to leave the same routine in
  // place.
  const Coroutine smoke = movement()._activeDriftRoutine;
  h().StepSeconds(0.5);
  // Half a second of frames has run since the first entry, so the hold is set again to be sure
  // that it passes the threshold.
  movement().touchTime = 1;
  zone.driftType = Drift::Right;
  zone.OnTriggerEnter(PlayerCollider());
  EXPECT_EQ(movement()._activeDriftRoutine, smoke) << "no second drift effect while one runs";
  // The second zone sets its own pose without clearing the first, so Left and Right are both on.
  EXPECT_EQ(PosesSet(), 2);
  // This is 1.05 s after the first entry but only 0.55 s after the second, so the second pose is
  // cut short by the first one's routine.
  h().StepSeconds(0.55);
  EXPECT_EQ(PosesSet(), 0) << "the first routine to end clears all six poses";

  // Other colliders pass through a zone unnoticed.
  GameObject* other = h().world().CreateGameObject("Stranger");
  auto* box = other->AddComponent<BoxCollider>();
  // The capture starts after both of the player's entries, so their log lines cannot be mistaken
  // for one caused by the stranger.
  LogCapture log;
  zone.OnTriggerEnter(*box);
  EXPECT_FALSE(log.ContainsSubstring("Drift:"));
}
