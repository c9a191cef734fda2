#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "physics_fixture.h"

using namespace dt;
using namespace dt::test;

namespace {

// A vehicle-sized kinematic mover and a small trigger dot on its path.
struct Triggers : PhysicsFixture {
  GameObject* car = nullptr;
  GameObject* dot = nullptr;
  Hits* carHits = nullptr;
  Hits* dotHits = nullptr;
  Triggers() {
    car = Object("car", {0, 0.75f, 0});
    AddKinematic(car);
    AddBox(car, {1.2f, 1.5f, 2.5f}, true);
    carHits = Listen(car);
    dot = Object("dot", {0, 0.5f, 5});
    AddSphere(dot, 0.3f, true);
    dotHits = Listen(dot);
  }
  void CarTo(float z) {
    car->transform().SetPosition({0, 0.75f, z});
    Frames(1);
  }
};

TEST_F(Triggers, EnterOnceWhileInsideThenExitThenEnterAgain) {
  Frames(1);
  EXPECT_EQ(carHits->triggerEnters, 0);
  CarTo(4.5f);
  EXPECT_EQ(Count("car:TriggerEnter:dot"), 1);
  EXPECT_EQ(Count("dot:TriggerEnter:car"), 1);
  CarTo(5.0f);
  CarTo(5.5f);
  EXPECT_EQ(carHits->triggerEnters, 1) << "staying inside does not enter again";
  EXPECT_EQ(carHits->triggerExits, 0);
  CarTo(9);
  EXPECT_EQ(Count("car:TriggerExit:dot"), 1);
  EXPECT_EQ(Count("dot:TriggerExit:car"), 1);
  CarTo(5);
  EXPECT_EQ(carHits->triggerEnters, 2) << "re-entry after leaving fires again";
  EXPECT_EQ(dotHits->triggerEnters, 2);
  EXPECT_EQ(physics.PairCount(), 1u);
}

TEST_F(Triggers, CrossedWithinOneFrameEntersAndExitsInThatFrame) {
  Frames(1);
  CarTo(20);  // past the dot in one step
  std::vector<std::string> expect = {"car:TriggerEnter:dot", "dot:TriggerEnter:car", "car:TriggerExit:dot",
                                     "dot:TriggerExit:car"};
  EXPECT_EQ(journal, expect);
  EXPECT_EQ(physics.PairCount(), 0u);
}

TEST_F(Triggers, SolidPairsCollideWithTheOtherSideDescribed) {
  car->GetComponent<BoxCollider>()->isTrigger = false;
  dot->GetComponent<SphereCollider>()->isTrigger = false;
  Frames(1);
  car->transform().SetPosition({0, 0.75f, 3.8f});  // 3.8 units in 1/30 s: 114 units per second
  Frames(1);
  ASSERT_EQ(carHits->collisionEnters, 1);
  ASSERT_EQ(dotHits->collisionEnters, 1);
  EXPECT_EQ(carHits->triggerEnters, 0);
  const Collision& c = carHits->lastCollision;
  EXPECT_EQ(c.gameObject, dot);
  EXPECT_EQ(c.collider, dot->GetComponent<SphereCollider>());
  EXPECT_EQ(c.rigidbody, nullptr);
  EXPECT_NEAR(c.relativeVelocity.z, 114, 0.5);
  // Touching between the car's front face (z 5.05) and the dot (4.7..5.3).
  EXPECT_GT(c.contactPoint.z, 4.6);
  EXPECT_LT(c.contactPoint.z, 5.4);
  EXPECT_EQ(dotHits->lastCollision.gameObject, car);
  EXPECT_EQ(dotHits->lastCollision.rigidbody, car->GetComponent<Rigidbody>());
  EXPECT_NEAR(dotHits->lastCollision.relativeVelocity.z, -114, 0.5);
  CarTo(10);
  EXPECT_EQ(carHits->collisionExits, 1);
  EXPECT_EQ(dotHits->collisionExits, 1);
}

TEST_F(Triggers, PairsWithoutARigidbodyOrWithinOneBodyAreNeverTested) {
  // Two overlapping static triggers and a static solid box: scenery never talks to scenery.
  GameObject* a = Object("a", {20, 0, 0});
  AddSphere(a, 1, true);
  Listen(a);
  GameObject* b = Object("b", {20.5f, 0, 0});
  AddBox(b, {2, 2, 2}, false);
  Listen(b);
  dot->transform().SetPosition({20, 0, 0.5f});
  // Two colliders of the car that overlap each other.
  GameObject* part = Object("part", {0, 0.75f, 0}, &car->transform());
  AddBox(part, {1, 1, 1}, false);
  Listen(part);
  Frames(3);
  b->transform().SetPosition({20.2f, 0, 0});  // moving scenery is still scenery
  Frames(1);
  EXPECT_TRUE(journal.empty()) << journal.front();
  EXPECT_EQ(physics.PairCount(), 0u);
}

TEST_F(Triggers, MessagesReachEveryEnabledComponentAndTheBodysAncestorObject) {
  // The body on the root, the trigger volume on a child with two listeners (one disabled).
  GameObject* root = Object("root", {30, 0.75f, 0});
  AddKinematic(root);
  Hits* rootHits = Listen(root);
  GameObject* volume = Object("volume", {30, 0.75f, 0}, &root->transform());
  AddBox(volume, {1.2f, 1.5f, 2.5f}, true);
  Hits* first = Listen(volume, "volume1");
  Hits* second = Listen(volume, "volume2");
  Hits* off = Listen(volume, "volumeOff");
  off->SetEnabled(false);
  GameObject* gift = Object("gift", {30, 0.5f, 4});
  AddSphere(gift, 0.3f, true);
  Hits* giftA = Listen(gift, "giftA");
  Hits* giftB = Listen(gift, "giftB");
  Frames(1);
  EXPECT_EQ(volume->GetComponent<BoxCollider>()->attachedRigidbody(), root->GetComponent<Rigidbody>());
  root->transform().SetPosition({30, 0.75f, 4});
  Frames(1);
  EXPECT_EQ(Count("volume1:TriggerEnter:gift"), 1);
  EXPECT_EQ(Count("volume2:TriggerEnter:gift"), 1);
  EXPECT_EQ(Count("root:TriggerEnter:gift"), 1) << "the rigidbody's object hears its child's trigger";
  EXPECT_EQ(Count("giftA:TriggerEnter:volume"), 1) << "the argument is the other collider";
  EXPECT_EQ(Count("giftB:TriggerEnter:volume"), 1);
  EXPECT_EQ(off->triggerEnters, 0);
  EXPECT_EQ(first->triggerEnters + second->triggerEnters + rootHits->triggerEnters, 3);
  EXPECT_EQ(giftA->triggerEnters + giftB->triggerEnters, 2);
}

TEST_F(Triggers, SwitchedOffCollidersDropPairsSilentlyAndEnterAgainWhenBack) {
  Frames(1);
  CarTo(5);
  ASSERT_EQ(carHits->triggerEnters, 1);
  auto* sphere = dot->GetComponent<SphereCollider>();

  struct Step {
    const char* name;
    std::function<void()> off, on;
  };
  std::vector<Step> steps = {
      {"component disabled", [&] { sphere->SetEnabled(false); }, [&] { sphere->SetEnabled(true); }},
      {"object deactivated", [&] { dot->SetActive(false); }, [&] { dot->SetActive(true); }},
  };
  int enters = 1;
  for (auto& s : steps) {
    s.off();
    Frames(2);
    EXPECT_EQ(carHits->triggerExits, 0) << s.name;
    EXPECT_EQ(dotHits->triggerExits, 0) << s.name;
    EXPECT_EQ(physics.PairCount(), 0u) << s.name;
    s.on();
    Frames(1);
    EXPECT_EQ(carHits->triggerEnters, ++enters) << s.name << ": overlapping again enters again";
  }
  // Off and on again between two frames is still a new entry.
  sphere->SetEnabled(false);
  sphere->SetEnabled(true);
  Frames(1);
  EXPECT_EQ(carHits->triggerEnters, ++enters);
  EXPECT_EQ(carHits->triggerExits, 0);
  // Destroyed: no Exit either, in the frame it is marked or later.
  world.Destroy(dot);
  Frames(2);
  EXPECT_EQ(carHits->triggerExits, 0);
  EXPECT_EQ(physics.PairCount(), 0u);
}

TEST_F(Triggers, SceneryMovedThroughItsParentIsMetWhereItIsNow) {
  // The car stands still; the dot is static scenery, kept between phases until something it hangs
  // on changes. A field write on its parent brings it onto the car, a re-parenting takes it away.
  GameObject* holder = Object("holder", {0, 0, 0});
  GameObject* away = Object("away", {0, 0, 50});
  dot->transform().SetParent(&holder->transform());
  Frames(2);
  ASSERT_EQ(carHits->triggerEnters, 0);
  holder->transform().localPosition = Vector3(0, 0, -5);  // the dot from z 5 to 0: on the car
  Frames(1);
  EXPECT_EQ(carHits->triggerEnters, 1);
  dot->transform().SetParent(&away->transform(), false);  // local z 5 under z 50
  Frames(1);
  EXPECT_EQ(carHits->triggerExits, 1);
}

TEST_F(Triggers, SceneryIsMetWhereverTheCarDrives) {
  // The car is put beside a trigger (a teleport, no sweep) and driven through it 3 units a frame.
  struct Case {
    const char* name;
    Vector3 at;
    Vector3 size;
  };
  const Case cases[] = {
      {"near the origin", {0, 0.5f, 5}, {0.6f, 0.6f, 0.6f}},
      {"on both sides of a cell's edge, below zero", {-8, 0.5f, -16}, {0.6f, 0.6f, 0.6f}},
      {"far out", {8000, 0.5f, -8000}, {0.6f, 0.6f, 0.6f}},
      {"wider than many cells", {300, 0.5f, 40}, {900, 0.6f, 0.6f}},
  };
  dot->SetActive(false);
  for (const Case& c : cases) {
    GameObject* scenery = Object("scenery", c.at);
    AddBox(scenery, c.size, true);
    Hits* hits = Listen(scenery);
    car->GetComponent<Rigidbody>()->Teleport();
    car->transform().SetPosition({c.at.x, 0.75f, c.at.z - 9});
    Frames(1);
    for (int step = 1; step <= 6; ++step) {
      car->transform().SetPosition({c.at.x, 0.75f, c.at.z - 9 + 3.0f * step});
      Frames(1);
    }
    EXPECT_EQ(hits->triggerEnters, 1) << c.name;
    EXPECT_EQ(hits->triggerExits, 1) << c.name;
    world.Destroy(scenery);
    Frames(1);
  }
}

TEST_F(Triggers, ChangesInsideCallbacksAreSafe) {
  // One frame crosses four triggers, met in this order: the dot (left normally), money that hides
  // itself, a collider whose object the car destroys, and one the car removes at once before
  // destroying itself.
  GameObject* money = Object("money", {0, 0.5f, 8});
  AddSphere(money, 0.3f, true);
  Listen(money)->onTriggerEnter = [&](Collider&) { money->SetActive(false); };
  GameObject* gone = Object("gone", {0, 0.5f, 11});
  AddSphere(gone, 0.3f, true);
  Listen(gone);
  GameObject* removed = Object("removed", {0, 0.5f, 14});
  AddSphere(removed, 0.3f, true);
  Listen(removed);
  carHits->onTriggerEnter = [&](Collider& other) {
    if (&other.gameObject() == gone) world.Destroy(gone);
    if (&other.gameObject() == removed) {
      world.DestroyImmediate(&other);
      world.Destroy(car);
    }
  };
  Frames(1);
  car->transform().SetPosition({0, 0.75f, 30});
  Frames(1);
  std::vector<std::string> expect = {
      "car:TriggerEnter:dot",   "dot:TriggerEnter:car", "car:TriggerExit:dot", "dot:TriggerExit:car",
      "car:TriggerEnter:money", "money:TriggerEnter:car",  // hidden during its entry: the exit lapses
      "car:TriggerEnter:gone",  "gone:TriggerEnter:car",   // both sides hear an event once it started
      "car:TriggerEnter:removed",                          // its collider is gone before its side is told
  };
  EXPECT_EQ(journal, expect);
  EXPECT_EQ(world.Find("car"), nullptr);
  EXPECT_EQ(world.Find("gone"), nullptr);
  money->SetActive(true);
  Frames(2);
  EXPECT_EQ(physics.PairCount(), 0u);
  EXPECT_EQ(journal.size(), expect.size());
}

TEST_F(Triggers, HistoryStartsAtTheFirstPhaseAndTeleportSkipsTheSweep) {
  // A mover made far away (its first phase) does not sweep from the origin through the dot.
  GameObject* late = Object("late", {0, 0.75f, 20});
  AddKinematic(late);
  AddBox(late, {1.2f, 1.5f, 2.5f}, true);
  Listen(late);
  Frames(1);
  EXPECT_EQ(Count("late:TriggerEnter:dot"), 0);

  // Re-activated somewhere else: no sweep from where it was switched off.
  late->SetActive(false);
  Frames(1);
  late->transform().SetPosition({0, 0.75f, -10});
  late->SetActive(true);
  Frames(1);
  EXPECT_EQ(Count("late:TriggerEnter:dot"), 0);

  // Teleported across the dot: nothing on the way is touched; moved normally: it is.
  late->GetComponent<Rigidbody>()->Teleport({0, 0.75f, 20}, math::Identity());
  Frames(1);
  EXPECT_EQ(Count("late:TriggerEnter:dot"), 0);
  late->transform().SetPosition({0, 0.75f, -10});
  Frames(1);
  EXPECT_EQ(Count("late:TriggerEnter:dot"), 1);
}

TEST_F(Triggers, AJumpBeyondTheSweepLimitIsATeleportAndIsLogged) {
  Frames(1);
  LogCapture log;
  car->transform().SetPosition({0, 0.75f, 150});
  Frames(1);
  EXPECT_EQ(carHits->triggerEnters, 0);
  EXPECT_TRUE(log.ContainsSubstring("Rigidbody::Teleport"));
}

TEST_F(Triggers, TwoMoversPassingThroughEachOtherCollide) {
  // Small and fast both ways: 8 units closer per frame, far more than either is long.
  auto ball = [&](const char* name, float x) {
    GameObject* go = Object(name, {x, 1, 40});
    AddKinematic(go);
    AddSphere(go, 0.1f, false);
    return Listen(go);
  };
  Hits* left = ball("left", -6);
  Hits* right = ball("right", 6);
  Frames(1);
  for (int i = 1; i <= 3; ++i) {
    world.Find("left")->transform().SetPosition({-6 + 4.0f * i, 1, 40});
    world.Find("right")->transform().SetPosition({6 - 4.0f * i, 1, 40});
    Frames(1);
  }
  EXPECT_EQ(Count("left:CollisionEnter:right"), 1);
  EXPECT_EQ(Count("right:CollisionEnter:left"), 1);
  EXPECT_EQ(left->collisionExits, 1);
  EXPECT_NEAR(left->lastCollision.relativeVelocity.x, 240, 1);
  EXPECT_EQ(right->triggerEnters, 0);
}

TEST_F(Triggers, SceneTeardownForgetsPairs) {
  world.RegisterScene("Next", [](World&) {});
  world.DontDestroyOnLoad(car);
  world.DontDestroyOnLoad(dot);
  Frames(1);
  CarTo(5);
  ASSERT_EQ(physics.PairCount(), 1u);
  world.LoadSceneNow("Next");
  EXPECT_EQ(physics.PairCount(), 0u);
  Frames(1);
  EXPECT_EQ(carHits->triggerEnters, 2) << "the new scene starts with no pairs";
  EXPECT_EQ(carHits->triggerExits, 0);
}

TEST_F(Triggers, NonFinitePoseIsLoggedAndLeftOut) {
  Frames(1);
  LogCapture log;
  car->transform().SetPosition({NAN, 0.75f, 5});
  Frames(2);
  int logged = 0;
  for (const auto& line : log.lines()) logged += line.text.find("non-finite") != std::string::npos;
  EXPECT_EQ(logged, 1) << "logged once, not every frame";
  EXPECT_EQ(carHits->triggerEnters, 0);
  car->transform().SetPosition({0, 0.75f, 5});
  Frames(1);
  EXPECT_EQ(carHits->triggerEnters, 1) << "back in once fixed, from where it stands";
}
}  // namespace
