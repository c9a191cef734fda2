// The level crossing's warning, the civilians' release and the building spots, each in a small world.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/fx/Animator.h"
#include "engine/harness/Harness.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "game/flow/GameManger.h"
#include "engine/core/Log.h"
#include "game/world/CivilianController.h"
#include "game/world/Hurdle.h"
#include "game/world/RandomBuilding.h"
#include "game/world/TrainLightController.h"

using namespace dt;

namespace {
// A game controller that never starts (its object stays hidden), so that only its fields count.
class WorldBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    World& w = h.world();
    GameObject* holder = w.CreateGameObject("GameManger");
    // The object is hidden before the component is added, so the controller never has an active
    // object to wake on.
    holder->SetActive(false);
    gm = holder->AddComponent<GameManger>();
    GameManger::instance.Claim(gm);  // by hand: an inactive object does not wake
    // The vehicle is an empty object at the origin, where the crossing is built too. Moving it is
    // how the crossing tests set the distance that the bell depends on.
    player = w.CreateGameObject("Player");
    gm->playerModel = player;
  }

  Harness h;
  GameManger* gm = nullptr;
  GameObject* player = nullptr;
};

class CrossingTest : public WorldBuilderTest {
 protected:
  // The base set-up runs first, so the controller and its player model are in place before the
  // step at the end lets the crossing run for the first time.
  void SetUp() override {
    WorldBuilderTest::SetUp();
    World& w = h.world();
    GameObject* go = w.CreateGameObject("Crossing");
    auto* trigger = go->AddComponent<BoxCollider>();
    trigger->isTrigger = true;
    // The trigger reaches 4.5 m from the origin on x. A mover's box is 3 m wide and waits at x =
    // 30, so its near side is at 28.5 m, well outside until Enter() moves it.
    trigger->size = Vector3(9, 4, 9);
    light = go->AddComponent<TrainLightController>();
    light->Red = w.CreateGameObject("Red");
    light->Green = w.CreateGameObject("Green");
    // Both lamps start dark, so Lit() can turn true only through the warning.
    light->Red->SetActive(false);
    light->Green->SetActive(false);
    auto* bell = go->AddComponent<AudioSource>();
    bell->clip = AudioClip::Create("bell", Synth::Tone(800, 0.5f), Synth::kRate);
    // Looping keeps the bell sounding until something stops it. When a test finds it silent, the
    // clip has not simply run out.
    bell->loop = true;
    bell->playOnAwake = false;
    light->trainSound = bell;
    h.Step();
  }
  // A mover with a box, 30 m away on x, tagged as asked; Enter() moves it into the crossing.
  GameObject* Mover(const char* tag) {
    // The position is set before the box and the body are added, and a step follows, so physics
    // knows the mover outside the crossing first. Without that there would be no entry from
    // outside to notice. A kinematic body without gravity then stays where it is put.
    GameObject* go = h.world().CreateGameObject(tag);
    go->tag = tag;
    go->transform().SetPosition(Vector3(30, 0, 0));
    go->AddComponent<BoxCollider>()->size = Vector3(3, 3, 3);
    auto* body = go->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    h.Step();
    return go;
  }
  void Enter(GameObject* go) {
    go->transform().SetPosition(Vector3(0));
    h.Step();
  }
  bool Lit() const { return light->Red->activeSelf() || light->Green->activeSelf(); }

  TrainLightController* light = nullptr;
};
}  // namespace

TEST_F(CrossingTest, OnlyATrainStartsTheWarning) {
  // Both movers remain inside the crossing, so when the warning does start below, the train's
  // entry is the one thing that has changed.
  Enter(Mover("Player"));
  Enter(Mover("Untagged"));
  EXPECT_FALSE(light->isTrainComing);
  EXPECT_FALSE(Lit());
  Enter(Mover("Train"));
  EXPECT_TRUE(light->isTrainComing);
  EXPECT_TRUE(Lit());
}

TEST_F(CrossingTest, TheBellRingsOnlyWhenTheVehicleIsNearAndStopsFarAway) {
  struct Case {
    float distance;
    bool rings;
  };
  // The limit itself counts as too far: 39 m rings and 40 m does not.
  for (Case c : {Case{39, true}, Case{40, false}, Case{60, false}}) {
    player->transform().SetPosition(Vector3(0, 0, c.distance));
    light->trainSound->Play();  // still ringing for an earlier train: from 40 m on it is stopped
    GameObject* train = Mover("Train");
    Enter(train);
    EXPECT_EQ(light->trainSound->isPlaying(), c.rings) << c.distance;
    // The warning lasts two seconds, so 2.2 s without the train lets it run out before the next
    // distance is tried.
    h.world().Destroy(train);
    h.StepSeconds(2.2);
  }
  // Ringing, the vehicle drives off beyond 80 m: cut at once.
  player->transform().SetPosition(Vector3(0, 0, 10));
  Enter(Mover("Train"));
  ASSERT_TRUE(light->trainSound->isPlaying());
  player->transform().SetPosition(Vector3(0, 0, 81));
  // A single step must be enough, long before the two seconds of the warning are over, so the
  // silence comes from the distance and not from the warning's end.
  h.Step();
  EXPECT_FALSE(light->trainSound->isPlaying());
}

TEST_F(CrossingTest, TheFirstWarningToEndDarkensTheSignal) {
  player->transform().SetPosition(Vector3(0, 0, 10));
  GameObject* first = Mover("Train");
  GameObject* second = Mover("Train");
  Enter(first);
  h.StepSeconds(1);
  Enter(second);
  // The first train entered at 0 s and the second at 1 s, so this is 1.8 s and the first warning
  // is still running. At 2.1 s it has ended and takes the signal with it, although two seconds
  // from the second train would last until 3 s.
  h.StepSeconds(0.8);
  EXPECT_TRUE(light->isTrainComing);
  h.StepSeconds(0.3);  // two seconds after the first
  EXPECT_FALSE(light->isTrainComing);
  EXPECT_FALSE(Lit());
  EXPECT_FALSE(light->trainSound->isPlaying());
}

TEST_F(CrossingTest, LampsTakeTurnsOnGameTimeWhileTheWarningEndsOnRealTime) {
  Enter(Mover("Train"));
  // Exactly one lamp at a time (except the single instant where both are dark).
  EXPECT_NE(light->Red->activeSelf(), light->Green->activeSelf());
  // The expected lamp follows a value that swings between 0 and 2 and back every 4 units of p. For
  // p = 0.5 it is 0.5, so k = 0 and red is lit; for p = 1.5 or 2.5 it is 1.5, so k = 1 and green
  // is lit; for p = 3.5 it is 0.5 and red again. Exactly at p = 2 it gives k = 2, where neither
  // lamp is lit.
  const float p = Time::time() * light->speed;
  const int k = int(std::floor(2 - std::abs(std::fmod(p, 4.0f) - 2)));
  EXPECT_EQ(light->Red->activeSelf(), k == 0);
  EXPECT_EQ(light->Green->activeSelf(), k == 1);

  Time::SetTimeScale(0);
  const bool red = light->Red->activeSelf();
  h.StepSeconds(1.5);
  EXPECT_EQ(light->Red->activeSelf(), red) << "game time stands still, so do the lamps";
  EXPECT_TRUE(light->isTrainComing);
  // 1.5 s and 0.6 s make 2.1 s of stepping, just past the two seconds of the warning, with game
  // time frozen throughout.
  h.StepSeconds(0.6);
  EXPECT_FALSE(light->isTrainComing) << "the warning runs on real time";
  EXPECT_FALSE(Lit());
  // The time scale is static and not a part of this world, so it is put back to 1 before the test
  // ends.
  Time::SetTimeScale(1);
}

TEST_F(WorldBuilderTest, ALoopingTrainJumpsBackToItsStartWithoutSweepingAcrossTheTown) {
  World& w = h.world();
  GameObject* path = w.CreateGameObject("RailPath");
  auto* rail = path->AddComponent<SplineContainer>();
  rail->SetKnots({Vector3(0, 0, -150), Vector3(0, 0, 150)});
  // A box across the middle of the line: a sweep of the jump back would pass through it.
  GameObject* middle = w.CreateGameObject("Middle");
  middle->AddComponent<BoxCollider>()->size = Vector3(10, 10, 4);
  struct Touches : Component {
    // Counts entries, not steps in contact, so one passage of the train adds one however long it
    // lasts.
    int count = 0;
    void OnCollisionEnter(Collision&) override { ++count; }
  };
  auto* touches = middle->AddComponent<Touches>();

  GameObject* go = w.CreateGameObject("Train");
  go->tag = "Train";
  auto* mover = go->AddComponent<SplineAnimate>();
  mover->MaxSpeed = 30;
  mover->loopMode = SplineAnimate::LoopMode::Loop;
  mover->SetContainer(rail);
  // The line is 300 m long and the box stands at 150 m, so the train starts 50 m beyond it, at z =
  // 50.
  mover->distance = 200;  // past the middle, on its way to the end
  // The pose is applied before the body and the box are added. Otherwise physics would first meet
  // the train at the origin, inside the box in the middle, and the count could start wrong.
  mover->ApplyPose();
  auto* body = go->AddComponent<Rigidbody>();
  body->isKinematic = true;
  body->useGravity = false;
  go->AddComponent<BoxCollider>()->size = Vector3(3, 4, 2);
  auto* train = go->AddComponent<Hurdle>();
  train->isTrain = true;
  train->spline = mover;

  LogCapture log;
  h.StepSeconds(4);  // the end at 300 m, back to the start, up to 20 m short of the middle
  // At 30 m/s, 4 s add 120 m: 200 + 120 = 320, which is 20 m into the next lap. The limit of 140 m
  // proves that the jump has happened and that the box is still ahead, so a touch counted by now
  // could come only from the jump.
  ASSERT_LT(mover->distance, 140.0f) << "the train has come round";
  EXPECT_FALSE(log.ContainsSubstring("taken as a teleport"));
  EXPECT_EQ(touches->count, 0);
  h.StepSeconds(5);  // on through the middle at 150 m
  EXPECT_EQ(touches->count, 1) << "the train still drives through what stands on its line";
}

namespace {
class CiviliansTest : public WorldBuilderTest {
 protected:
  CivilianController* Spawner(int maxObjects) {
    World& w = h.world();
    GameObject* go = w.CreateGameObject("Civilians");
    auto* path = go->AddComponent<SplineContainer>();
    path->SetKnots({Vector3(0), Vector3(20, 0, 0), Vector3(20, 0, 20), Vector3(0, 0, 20)}, true);
    GameObject* at = w.CreateGameObject("SpawnPoint", &go->transform());
    auto* c = go->AddComponent<CivilianController>();
    c->spline = path;
    c->spawnPoint = at;
    c->maxObjects = maxObjects;
    // The prefab carries just an Animator. The Rigidbody and the SplineAnimate that the test finds
    // on a walker must therefore have been added when it was released.
    c->awam = {Prefab("walker", [](GameObject& root) { root.AddComponent<Animator>(); })};
    return c;
  }
};
}  // namespace

TEST_F(CiviliansTest, ReleasesOneWalkerPerIntervalUpToTheLimit) {
  CivilianController* c = Spawner(3);
  h.StepSeconds(1.9);
  EXPECT_EQ(c->currentCount, 0) << "the first one comes after one interval";
  // 1.9 s and 0.2 s make 2.1 s, so the two checks lie on either side of an interval of two
  // seconds.
  h.StepSeconds(0.2);
  ASSERT_EQ(c->currentCount, 1);
  GameObject& walker = c->spawnPoint->transform().GetChild(0)->gameObject();
  EXPECT_TRUE(walker.activeSelf());
  EXPECT_TRUE(walker.GetComponent<Rigidbody>());
  EXPECT_TRUE(walker.GetComponent<Animator>()->GetBool("walk"));
  auto* mover = walker.GetComponent<SplineAnimate>();
  ASSERT_TRUE(mover);
  EXPECT_EQ(mover->Container(), c->spline.Get());
  EXPECT_FLOAT_EQ(mover->MaxSpeed, 2);
  h.StepSeconds(1);
  // At speed 2, one second makes 2 m. The tolerance covers the moment the walker had already been
  // walking before the wait began.
  EXPECT_NEAR(mover->distance, 2, 0.3f);

  // Ten more seconds leave room for five further intervals, so it is the limit that holds the
  // count at three. The children are counted too, so that a walker missing from currentCount would
  // show.
  h.StepSeconds(10);
  EXPECT_EQ(c->currentCount, 3);
  EXPECT_EQ(c->spawnPoint->transform().childCount(), 3);
}

TEST_F(CiviliansTest, WithALimitOfZeroNobodyWalks) {
  CivilianController* c = Spawner(0);
  // Five seconds cover two intervals, so a release that ignored the limit would be seen.
  h.StepSeconds(5);
  EXPECT_EQ(c->currentCount, 0);
  EXPECT_EQ(c->spawnPoint->transform().childCount(), 0);
}

TEST(RandomBuildingTest, ShowsExactlyOneAlternativeAndEachCanComeUp) {
  Harness h;
  World& w = h.world();
  auto spot = [&](int alternatives) {
    GameObject* go = w.CreateGameObject("Spot");
    // The spot is hidden while it is put together, so RandomBuilding wakes at SetActive(true),
    // when its alternatives are already in place.
    go->SetActive(false);
    for (int i = 0; i < alternatives; ++i) w.CreateGameObject("Building", &go->transform());
    go->AddComponent<RandomBuilding>();
    return go;
  };
  // Gives the index of the visible child, or -1 when none is visible, and fails the test when
  // there are two or more.
  auto shown = [](GameObject* go) {
    int count = 0, index = -1;
    for (int i = 0; i < go->transform().childCount(); ++i)
      if (go->transform().GetChild(i)->gameObject().activeSelf()) ++count, index = i;
    EXPECT_LE(count, 1);
    return index;
  };

  // A spot without alternatives must get through waking with nothing to choose from.
  GameObject* empty = spot(0);
  empty->SetActive(true);
  EXPECT_TRUE(empty->GetComponent<RandomBuilding>()->buildings.empty());

  GameObject* single = spot(1);
  single->SetActive(true);
  EXPECT_EQ(shown(single), 0);
  // With one alternative, choosing again has to land on the same building and must not leave the
  // spot bare.
  single->GetComponent<RandomBuilding>()->ChangeBuildingBlock();
  EXPECT_EQ(shown(single), 0);

  GameObject* three = spot(3);
  three->SetActive(true);
  ASSERT_GE(shown(three), 0);
  bool seen[3] = {false, false, false};
  // With three equally likely buildings, the chance that 60 draws miss one of them is about 3 *
  // (2/3)^60, less than one in a billion, so a failure here points to the choice and not to bad
  // luck.
  for (int i = 0; i < 60; ++i) {
    three->GetComponent<RandomBuilding>()->ChangeBuildingBlock();
    seen[shown(three)] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}
