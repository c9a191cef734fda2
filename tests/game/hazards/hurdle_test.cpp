// Hurdles in the real scene: what a hit does, when a hit counts, and traffic waiting for what is ahead.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "game/driving/CarWheelRotate.h"
#include "hazards_fixture.h"

using namespace dt;

namespace {
// Stops a hurdle where it is and moves it (without a sweep) to `at`.
void Park(Hurdle& hurdle, const Vector3& at) {
  hurdle.spline->SetEnabled(false);
  hurdle.transform().SetPosition(at);
  if (auto* body = hurdle.GetComponent<Rigidbody>()) body->Teleport();
}
}  // namespace

TEST_F(HazardSceneTest, EveryHurdleOfTheLevelOnShowRegistersWithItsBody) {
  Boot();
  ASSERT_EQ(gm().trafficHurdle.size(), 3u) << "the first level has a car and two pedestrians";
  Hurdle* car = Find(false, false);
  Hurdle* walker = Find(false, true);
  ASSERT_TRUE(car && walker);
  ASSERT_TRUE(car->instantiatedCar);
  EXPECT_EQ(car->instantiatedCar->transform().parent(), &car->position->transform());
  EXPECT_EQ(car->position->transform().childCount(), 1);
  EXPECT_TRUE(car->BodyCollider()) << "the revive needs a collider to switch off";
  EXPECT_EQ(walker->instantiatedCar.Get(), walker->humanDummy.Get());
  EXPECT_TRUE(walker->BodyCollider());
  EXPECT_FALSE(walker->humanRagdoll->activeSelf());
  EXPECT_TRUE(walker->humanIndication->activeSelf());
}

TEST_F(HazardSceneTest, APedestrianWalkingIntoTheVehicleEndsTheLevelInACrash) {
  Boot();
  StartLevel();
  Hurdle* walker = Find(false, true);
  ASSERT_TRUE(walker);
  const int health = gm().remainingHealth;
  // Beside the vehicle, then across it within one frame: the sweep must still find the touch.
  const Vector3 vehicle = gm().playerModel->transform().position();
  const Vector3 side = glm::cross(gm().playerModel->transform().forward(), Vector3(0, 1, 0));
  Park(*walker, vehicle + side * 4.0f);
  h().Step();
  ASSERT_EQ(gm().gameStatus, GameStaus::Gameplay);
  walker->transform().SetPosition(vehicle - side * 4.0f);
  h().Step();
  ASSERT_EQ(gm().gameStatus, GameStaus::Fail);
  EXPECT_TRUE(walker->isHit);
  EXPECT_FALSE(walker->spline->enabled());
  EXPECT_FALSE(Detector().activeSelf()) << "the vehicle's box is hidden, so nothing hits it twice";
  EXPECT_EQ(gm().remainingHealth, health - 1);
  // The limp figure lies where the walker was, the walking figure and its marker are gone.
  EXPECT_TRUE(walker->humanRagdoll->activeSelf());
  EXPECT_EQ(walker->humanRagdoll->transform().localPosition, Vector3(0));
  EXPECT_FALSE(walker->humanDummy->activeSelf());
  EXPECT_FALSE(walker->humanIndication->activeSelf());
  // The crash screen follows three seconds later.
  h().StepSeconds(3.2);
  EXPECT_TRUE(gm().levelFailPanel->activeInHierarchy());
}

TEST_F(HazardSceneTest, OnlyTheFirstOfTwoSimultaneousHitsCounts) {
  Boot();
  StartLevel();
  Hurdle* car = Find(false, false);
  Hurdle* walker = Find(false, true);
  ASSERT_TRUE(car && walker);
  const int health = gm().remainingHealth;
  Collision touch;
  touch.gameObject = &Detector();
  car->OnCollisionEnter(touch);
  walker->OnCollisionEnter(touch);
  EXPECT_EQ(gm().gameStatus, GameStaus::Fail);
  EXPECT_TRUE(car->isHit);
  EXPECT_FALSE(walker->isHit);
  EXPECT_TRUE(walker->spline->enabled());
  EXPECT_FALSE(walker->humanRagdoll->activeSelf());
  EXPECT_EQ(gm().remainingHealth, health - 1) << "one crash, one point";
}

TEST_F(HazardSceneTest, TouchesOutsidePlayOrByOtherObjectsAreIgnored) {
  Boot();
  Hurdle* walker = Find(false, true);
  ASSERT_TRUE(walker);
  GameObject* stranger = h().world().CreateGameObject("Stranger");
  struct Case {
    const char* what;
    GameStaus status;
    GameObject* other;
  };
  const Case cases[] = {{"at home", GameStaus::None, &Detector()},
                        {"paused", GameStaus::Pause, &Detector()},
                        {"after a win", GameStaus::Win, &Detector()},
                        {"an untagged object in play", GameStaus::Gameplay, stranger}};
  for (const Case& c : cases) {
    gm().gameStatus = c.status;
    Collision touch;
    touch.gameObject = c.other;
    walker->OnCollisionEnter(touch);
    EXPECT_FALSE(walker->isHit) << c.what;
    EXPECT_TRUE(Detector().activeSelf()) << c.what;
    EXPECT_TRUE(walker->humanDummy->activeSelf()) << c.what;
    EXPECT_EQ(gm().gameStatus, c.status) << c.what;
  }
}

TEST_F(HazardSceneTest, TrafficCarWaitsWhileSomethingSolidIsAheadAndDrivesOnWhenClear) {
  Boot();
  Hurdle* car = Find(false, false);
  ASSERT_TRUE(car);
  h().Step();
  ASSERT_TRUE(car->spline->enabled());

  // A solid box in the ray's path; a trigger there (a route dot, say) does not count.
  Transform& ray = car->rayCastPosition->transform();
  auto place = [&](const char* name, bool trigger) {
    GameObject* go = h().world().CreateGameObject(name);
    go->transform().SetPosition(ray.position() + ray.forward() * (car->rayDistance * 0.5f));
    auto* box = go->AddComponent<BoxCollider>();
    box->size = Vector3(2);
    box->isTrigger = trigger;
    return go;
  };
  GameObject* dot = place("Dot", true);
  h().Step(2);
  EXPECT_TRUE(car->spline->enabled()) << "a trigger ahead stopped the car";
  h().world().Destroy(dot);

  GameObject* block = place("Block", false);
  h().Step(2);
  EXPECT_FALSE(car->spline->enabled());
  const Vector3 waiting = car->transform().position();
  h().StepSeconds(1);
  EXPECT_EQ(car->transform().position(), waiting) << "a waiting car does not creep";

  h().world().Destroy(block);
  h().Step(2);
  EXPECT_TRUE(car->spline->enabled());
  h().StepSeconds(0.5);
  EXPECT_GT(glm::distance(car->transform().position(), waiting), 1.0f);

  // The player's vehicle standing in its way stops it too.
  Transform& vehicle = gm().playerModel->transform();
  vehicle.SetPosition(ray.position() + ray.forward() * (car->rayDistance * 0.5f) - Vector3(0, ray.position().y, 0));
  if (auto* body = Detector().GetComponent<Rigidbody>()) body->Teleport();
  h().Step(2);
  EXPECT_FALSE(car->spline->enabled()) << "the car drove on into the vehicle";
}

TEST_F(HazardSceneTest, TheCarThatHitKeepsDrivingAfterItsSplineIsEnabledAgain) {
  Boot();
  StartLevel();
  Hurdle* car = Find(false, false);
  ASSERT_TRUE(car);
  Collision touch;
  touch.gameObject = &Detector();
  car->OnCollisionEnter(touch);
  ASSERT_FALSE(car->spline->enabled());
  // What the revive does: the spline runs again, and an obstacle ahead no longer stops this car.
  car->spline->SetEnabled(true);
  GameObject* block = h().world().CreateGameObject("Block");
  Transform& ray = car->rayCastPosition->transform();
  block->transform().SetPosition(ray.position() + ray.forward() * 3.0f);
  block->AddComponent<BoxCollider>()->size = Vector3(2);
  h().Step(3);
  EXPECT_TRUE(car->spline->enabled());
}

// Scenery, other traffic or a walker must never hold a car for good: on every shipped level each
// traffic car reaches both ends of its road while the vehicle stands at the start.
TEST_F(HazardSceneTest, TrafficOnEveryShippedLevelKeepsMovingEndToEnd) {
  Boot();
  // Only the levels with traffic cars need a run of their own.
  std::vector<std::pair<bool, int>> withCars;
  auto collect = [&](LevelList& levels, bool isFuel) {
    for (size_t i = 0; i < levels.size(); ++i)
      for (Hurdle* hurdle : levels.Build(i)->GetComponentsInChildren<Hurdle>(true))
        if (!hurdle->isTrain && !hurdle->isHuman) {
          withCars.emplace_back(isFuel, int(i));
          break;
        }
  };
  collect(gm().levels, false);
  collect(gm().fuelLevels, true);
  ASSERT_FALSE(withCars.empty());
  for (auto [isFuel, index] : withCars) {
    h_.reset();
    HarnessOptions options;
    options.step = 0.1;  // coarse but swept: a car moves under a metre a frame
    h_ = std::make_unique<Harness>(options);
    h_->RegisterScene("Game", BuildGameScene);
    h_->LoadScene("Game");
    PlayerPrefs::SetInt(SavedKeys::FirstTime, 1);
    PlayerPrefs::SetInt(isFuel ? SavedKeys::FuelLevelCounter : SavedKeys::CompleteLevel, index);
    PlayerPrefs::SetInt(SavedKeys::FuelLevel, isFuel ? 1 : 0);
    h_->Step(2);
    GameObject* shown = (isFuel ? gm().fuelLevels : gm().levels)[size_t(index)].Get();
    SCOPED_TRACE(shown->name);
    ASSERT_TRUE(shown->activeSelf());

    struct Seen {
      Hurdle* car;
      float low, high, length, speed;
    };
    std::vector<Seen> cars;
    for (auto& hurdle : gm().trafficHurdle)
      if (hurdle && !hurdle->isTrain && !hurdle->isHuman && hurdle->gameObject().activeInHierarchy()) {
        SplineAnimate& s = *hurdle->spline;
        cars.push_back({hurdle.Get(), s.distance, s.distance, s.Container()->Length(), s.MaxSpeed});
      }
    float longest = 0;
    for (const Seen& c : cars) longest = std::max(longest, 2.5f * c.length / c.speed + 3);
    for (int frame = 0; frame * 0.1f < longest; ++frame) {
      h_->Step();
      for (Seen& c : cars) {
        c.low = std::min(c.low, c.car->spline->distance);
        c.high = std::max(c.high, c.car->spline->distance);
      }
    }
    for (const Seen& c : cars) {
      EXPECT_LT(c.low, 1.0f) << c.car->gameObject().name << " never got back to its start";
      EXPECT_GT(c.high, c.length - 1.0f) << c.car->gameObject().name << " never reached its end";
    }
  }
}

// A traffic car's wheels turn whatever the car does: driving, waiting, and in a frozen game.
TEST_F(HazardSceneTest, TrafficCarWheelsAlwaysTurn) {
  Boot();
  Hurdle* car = Find(false, false);
  ASSERT_TRUE(car && car->instantiatedCar);
  auto* spin = car->instantiatedCar->GetComponent<CarWheelRotate>();
  ASSERT_TRUE(spin) << "a traffic model has its wheel spinner";
  ASSERT_EQ(spin->leftWheel.size() + spin->rightWheel.size(), 4u);
  GameObject& wheel = *spin->leftWheel[0];
  ASSERT_TRUE(wheel.transform().IsChildOf(car->instantiatedCar->transform()));
  ASSERT_TRUE(wheel.GetComponent<MeshRenderer>()) << "the wheel is drawn on its own, not baked into the body";
  for (const char* when : {"driving", "waiting", "frozen"}) {
    SCOPED_TRACE(when);
    if (std::string(when) == "waiting") car->spline->SetEnabled(false);
    if (std::string(when) == "frozen") Time::SetTimeScale(0);
    const Quaternion before = wheel.transform().localRotation;
    h().Step(3);
    EXPECT_LT(std::abs(glm::dot(before, wheel.transform().localRotation)), 0.9999f);
  }
}
