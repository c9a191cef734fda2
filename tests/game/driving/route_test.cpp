// The route's dots: the running-light reveal forward and in reverse, the stretch trigger that opens
// the next dot groups and restarts the trip counter, and the checkpoints.
#include <string>

#include "driving_fixture.h"
#include "engine/fx/Animator.h"
#include "engine/fx/Mesh.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "game/orders/CheckPointController.h"
#include "game/orders/DotActivator.h"
#include "game/orders/Path.h"

using namespace dt;

namespace {
// Forward groups end with this same text in spite of its wording, so the tests for both directions
// look for one string.
const char* const kDone = "All dots have been activated in reverse order. Stopping.";

// A group of `n` plain dots, as the scene builds them; active, so its reveal starts next frame.
GameObject* MakeGroup(World& world, int n, bool reverse, Vector3 at = Vector3(0, -50, 0)) {
  // The default place at y = -50 keeps the dots out of the vehicle's way, so their state changes
  // through the reveal alone.
  GameObject* group = world.CreateGameObject("TestDots");
  group->transform().SetPosition(at);
  // Set before any frame has run, because the reveal starts in the next one and needs its
  // direction by then.
  group->AddComponent<DotActivator>()->isReverse = reverse;
  MeshRef mesh = std::make_shared<const Mesh>(Mesh::Sphere(0.3f));
  // The order of creation is the order of the children, which is also the order in which the
  // reveal counts the dots and Dots() prints them.
  for (int i = 0; i < n; ++i) {
    GameObject* dot = world.CreateGameObject("Dot" + std::to_string(i), &group->transform());
    AddMesh(*dot, mesh, {});
  }
  return group;
}

// A trigger volume standing where the vehicle's box is, so the vehicle enters it in the next frame.
GameObject* AtTheVehicle(World& world, const char* name, const char* tag) {
  GameObject* go = world.CreateGameObject(name);
  // The tag is left to the caller because these tests need different ones: a stretch trigger works
  // untagged or tagged as a dot, while the checkpoints carry their own tag.
  go->tag = tag;
  go->transform().SetPosition(PlayerController::instance->collisionDetector->transform().position());
  auto* box = go->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = Vector3(2);
  return go;
}
}  // namespace

// Runs a single dot group against the clock: Start builds it, At moves to a time counted from its
// first frame, and Dots gives the whole group as a short string to compare.
class RevealTest : public DrivingTest {
 protected:
  // Ten frames per reveal step: the times below are met exactly.
  void BootFine() {
    HarnessOptions options;
    options.step = 0.01;
    Boot({}, options);
  }
  // Builds the group and runs the frame of its start; times are counted from that frame.
  DotActivator& Start(int n, bool reverse) {
    group_ = MakeGroup(h().world(), n, reverse);
    h().Step();
    // Taken after the step and not before it, so that the first reveal wait of 0.05 s counts from
    // zero.
    start_ = Time::timeAsDouble();
    return *group_->GetComponent<DotActivator>();
  }
  // Times count from the start and not from the last call, so they have to rise. The small margin
  // stops rounding in the summed steps from costing an extra frame. The loop waits on game time
  // and would not end while the time scale is 0, so the freeze test uses StepSeconds.
  void At(double seconds) {
    while (Time::timeAsDouble() < start_ + seconds - 1e-6) h().Step();
  }
  // "-" hidden, "r" shown red, "g" shown gray, one letter per dot.
  std::string Dots() {
    std::string s;
    for (Transform* t : group_->transform().children()) {
      GameObject& dot = t->gameObject();
      if (!dot.activeSelf()) {
        s += '-';
        continue;
      }
      MaterialRef m = dot.GetComponent<MeshRenderer>()->material();
      // A shown dot with neither material prints a question mark, so a dot revealed without being
      // coloured fails the comparison instead of passing as red or gray.
      s += m == gm().redMaterial ? 'r' : m == gm().grayMaterial ? 'g' : '?';
    }
    return s;
  }

  GameObject* group_ = nullptr;
  double start_ = 0;
};

TEST_F(RevealTest, ForwardGroupOfFiveNeverShowsItsFirstDot) {
  BootFine();
  LogCapture log;
  Start(5, false);
  EXPECT_EQ(Dots(), "-----") << "every dot is hidden first";
  // The last frame before the first reveal step, which comes at 0.05 s. Checking both sides of
  // that moment pins it to a single frame.
  At(0.04);
  EXPECT_EQ(Dots(), "-----");
  At(0.05);
  EXPECT_EQ(Dots(), "-r---");
  // Each step shows the next dot in red and turns the one before it gray. The run begins at dot 1,
  // so the red dot is dot 1 at 0.05 s, dot 2 at 0.10 s and dot 4 at 0.20 s.
  At(0.10);
  EXPECT_EQ(Dots(), "-gr--");
  At(0.20);
  EXPECT_EQ(Dots(), "-gggr");
  At(0.24);
  EXPECT_FALSE(log.Contains(kDone));
  // The end message takes a step of its own after the last dot, so five dots finish at 0.25 s
  // although the forward run lights only four.
  At(0.25);
  EXPECT_TRUE(log.Contains(kDone));
  At(1.0);
  EXPECT_EQ(Dots(), "-gggr") << "the last dot stays red";
}

TEST_F(RevealTest, ReverseGroupOfFiveRunsBackToTheFirstDot) {
  BootFine();
  LogCapture log;
  Start(5, true);
  At(0.04);
  EXPECT_EQ(Dots(), "-----");
  At(0.05);
  EXPECT_EQ(Dots(), "----r");
  // The third step: dots 4 and 3 have already turned gray and dot 2 is red. Counting down from 4
  // reaches dot 0 in the fifth step, at 0.25 s.
  At(0.15);
  EXPECT_EQ(Dots(), "--rgg");
  At(0.24);
  EXPECT_FALSE(log.Contains(kDone));
  EXPECT_EQ(Dots(), "-rggg");
  At(0.25);
  EXPECT_EQ(Dots(), "rgggg");
  EXPECT_EQ(log.Count(kDone), 1) << "logged in the step that lights dot 0";
}

TEST_F(RevealTest, SmallGroups) {
  struct Case {
    int n;
    bool reverse;
    double logged;        // when the end message comes
    const char* at0_05;   // the dots at 0.05 s
  } cases[] = {{1, false, 0.05, "-"}, {1, true, 0.05, "r"}, {0, false, 0.0, ""}, {0, true, 0.0, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + (c.reverse ? " reverse" : " forward"));
    BootFine();
    LogCapture log;
    Start(c.n, c.reverse);
    EXPECT_EQ(log.Contains(kDone), c.logged == 0.0) << "an empty group ends at once, without a wait";
    At(0.04);
    EXPECT_EQ(log.Contains(kDone), c.logged == 0.0);
    At(0.05);
    EXPECT_TRUE(log.Contains(kDone));
    EXPECT_EQ(Dots(), c.at0_05);
    // Long after the end, the same dots and a single message show that a small group neither goes
    // on nor starts again.
    At(0.5);
    EXPECT_EQ(Dots(), c.at0_05);
    EXPECT_EQ(log.Count(kDone), 1);
  }
}

TEST_F(RevealTest, TheRevealStandsStillWhileTheGameIsFrozenAndRunsOnce) {
  BootFine();
  Start(5, false);
  At(0.05);
  Time::SetTimeScale(0);
  h().StepSeconds(1);
  EXPECT_EQ(Dots(), "-r---") << "game time: the reveal waits while the time scale is 0";
  Time::SetTimeScale(1);
  // One reveal step plus a spare frame. The dots move on by one step, so the frozen second was not
  // made up for afterwards.
  h().StepSeconds(0.06);
  EXPECT_EQ(Dots(), "-gr--");
  h().StepSeconds(1);
  group_->SetActive(false);
  h().Step();
  group_->SetActive(true);
  h().StepSeconds(0.5);
  EXPECT_EQ(Dots(), "-gggr") << "shown again, the group does not start over";
}

TEST_F(DrivingTest, AStretchTriggerWithAPassengerAboardRestartsTheTripBarOnItsFirstGroup) {
  Boot();
  PlayUntilGameplay();
  World& world = h().world();
  GameObject* counted = MakeGroup(world, 3, false);
  // Seven dots against three: a total of 3 can then come only from the first group, not from the
  // second or from the sum of 10.
  GameObject* other = MakeGroup(world, 7, true);
  counted->SetActive(false);
  other->SetActive(false);
  player().playerState = Player::Occupied;
  gm().currentPathTotalDots = 10;
  // Starts the bar partly filled at 6 of 10, so that the drop to zero can be seen.
  gm().pickDotCounter = 6;
  gm().CalculatePathDistance(true);
  ASSERT_TRUE(gm().dropDistanceUIParent->activeSelf());
  // Paused: a stretch trigger does not ask for gameplay, and waits in real time.
  gm().PausePanelController(true);

  GameObject* trigger = AtTheVehicle(world, "Stretch", "Untagged");
  Path* path = trigger->AddComponent<Path>();
  // The order matters: all listed groups are opened, but the first one sets the new total.
  path->pathPoints = {counted, other};
  Handle<GameObject> triggerHandle(trigger);
  h().Step(2);
  EXPECT_FALSE(gm().dropDistanceUIParent->activeSelf()) << "the bar goes at once";
  EXPECT_FLOAT_EQ(gm().dropDistanceFill->fillAmount, 0.0f);
  // With the two frames above this is just under one second after the contact, and the next 0.15 s
  // goes past it. That brackets the trigger's wait while the game is paused.
  h().StepSeconds(0.9);
  EXPECT_FALSE(counted->activeSelf());
  h().StepSeconds(0.15);
  EXPECT_TRUE(counted->activeSelf());
  EXPECT_TRUE(other->activeSelf());
  EXPECT_FALSE(triggerHandle->activeSelf()) << "the trigger hides itself";
  EXPECT_EQ(gm().currentPathTotalDots, 3) << "the first group's children, whatever the others hold";
  EXPECT_EQ(gm().pickDotCounter, 0);
  EXPECT_TRUE(gm().dropDistanceUIParent->activeSelf()) << "shown again, empty";
  EXPECT_FLOAT_EQ(gm().dropDistanceFill->fillAmount, 0.0f);
}

TEST_F(DrivingTest, AStretchTriggerWithNothingAboardOpensTheStretchButNotTheBar) {
  Boot();
  PlayUntilGameplay();
  World& world = h().world();
  GameObject* group = MakeGroup(world, 4, false);
  group->SetActive(false);
  // Differs from the group's four dots, so a wrongly restarted counter would show as 4.
  gm().currentPathTotalDots = 9;
  GameObject* trigger = AtTheVehicle(world, "Stretch", "Dots");  // a stretch trigger may carry the dot tag too
  trigger->AddComponent<Path>()->pathPoints = {group};
  h().Step(2);
  EXPECT_TRUE(trigger->activeSelf()) << "the vehicle's dot rule leaves a stretch trigger alone";
  h().StepSeconds(1.05);
  EXPECT_TRUE(group->activeSelf());
  EXPECT_FALSE(trigger->activeSelf());
  EXPECT_FALSE(gm().dropDistanceUIParent->activeSelf());
  EXPECT_EQ(gm().currentPathTotalDots, 9) << "the counter is reset only with something aboard";
}

TEST_F(DrivingTest, ACheckpointReactsDuringGameplayOnly) {
  Boot();
  PlayUntilGameplay();
  World& world = h().world();
  auto makeCheckpoint = [&] {
    GameObject* cp = AtTheVehicle(world, "Checkpoint", "CheckPoint");
    auto* controller = cp->AddComponent<CheckPointController>();
    GameObject* prop = world.CreateGameObject("SideProp", &cp->transform());
    // The prop starts hidden with its animator off, so reaching the checkpoint has to switch on
    // both, and the test can check each one.
    controller->sidePropAnimator = prop->AddComponent<Animator>();
    controller->sidePropAnimator->SetEnabled(false);
    prop->SetActive(false);
    controller->pointMapAnimator = world.CreateGameObject("Marker", &cp->transform())->AddComponent<Animator>();
    return controller;
  };

  gm().PausePanelController(true);
  CheckPointController* paused = makeCheckpoint();
  h().Step(2);
  EXPECT_FALSE(paused->sidePropAnimator->gameObject().activeSelf());
  EXPECT_FALSE(paused->pointMapAnimator->GetBool("isReach"));
  EXPECT_FALSE(gm().checkPointText->activeSelf());
  EXPECT_EQ(heard().Count(sound().collect), 0);
  gm().PausePanelController(false);
  // No frame runs between ending the pause and this line, so the vehicle cannot set off the old
  // checkpoint once gameplay is back.
  world.Destroy(&paused->gameObject());

  CheckPointController* cp = makeCheckpoint();
  h().Step(2);
  EXPECT_TRUE(cp->sidePropAnimator->gameObject().activeSelf());
  EXPECT_TRUE(cp->sidePropAnimator->enabled());
  EXPECT_TRUE(cp->pointMapAnimator->GetBool("isReach"));
  // The paused checkpoint added no sound, so the total of 1 belongs entirely to this one.
  EXPECT_EQ(heard().Count(sound().collect), 1);
  EXPECT_TRUE(gm().checkPointText->activeSelf());
  Time::SetTimeScale(0);  // the banner goes after 1.5 s of real time, frozen or not
  // With the two frames since the checkpoint was placed this stays just under 1.5 s, and the next
  // 0.15 s passes it.
  h().StepSeconds(1.4);
  EXPECT_TRUE(gm().checkPointText->activeSelf());
  h().StepSeconds(0.15);
  EXPECT_FALSE(gm().checkPointText->activeSelf());
  EXPECT_TRUE(cp->pointMapAnimator->GetBool("isReach")) << "nothing resets a reached checkpoint";
}
