// The revive offer after a crash: its countdown in real time while the game is frozen, the decline,
// and the revive that gives the crash's point back and makes traffic harmless for two seconds.
#include <regex>

#include "engine/fx/Animator.h"
#include "engine/fx/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/spline/SplineAnimate.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/world/Hurdle.h"
#include "health_fixture.h"

using namespace dt;

namespace {
// "<size=90%>2</size>.<size=60%>34</size>" read back as 2.34.
double CountdownValue(const std::string& label) {
  std::smatch m;
  // Whole seconds may have several digits but the hundredths must have two, so "2.5" without its
  // padding zero would not match.
  static const std::regex pattern(R"(<size=90%>(\d+)</size>\.<size=60%>(\d\d)</size>)");
  // A label in another form gives -1, which no countdown shows, so the comparisons in the tests
  // fail on it.
  if (!std::regex_match(label, m, pattern)) return -1;
  return std::stoi(m[1]) + std::stoi(m[2]) / 100.0;
}
}  // namespace

TEST_F(HealthTest, CountdownRunsInRealTimeThenLeavesTheFailScreen) {
  Boot();
  StartLevel();
  CrashToOffer();
  // With game time at zero, a countdown that still falls can be running only on real time.
  ASSERT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(Shown(gm().failScreen));

  double first = CountdownValue(gm().countdownReviveText->text);
  // The offer opens about 3 s after the crash and CrashToOffer() waits 3.05 s, so a few hundredths
  // are already gone from the 3 s.
  EXPECT_GT(first, 2.8);
  EXPECT_LE(first, 3.0);
  h().StepSeconds(1.5);
  double middle = CountdownValue(gm().countdownReviveText->text);
  EXPECT_NEAR(middle, first - 1.5, 0.05);
  // The ring shows the share of the three seconds that is left: with about 1.45 s on the label it
  // is about 0.48 full.
  EXPECT_NEAR(float(gm().riviveTimerFill->fillAmount), middle / 3, 0.02);

  h().StepSeconds(1.4);
  // Since the first reading 1.5 + 1.4 = 2.9 s have passed, so the offer is in its last moments.
  // The next 0.2 s take it past its end.
  EXPECT_TRUE(Shown(gm().rivivePanel));
  h().StepSeconds(0.2);
  EXPECT_FALSE(Shown(gm().rivivePanel));
  EXPECT_TRUE(Shown(gm().failScreen));
  EXPECT_EQ(float(gm().riviveTimerFill->fillAmount), 0.0f);
  // The label must read zero in its usual form; an emptied label would give -1.
  EXPECT_EQ(CountdownValue(gm().countdownReviveText->text), 0.0);
  EXPECT_EQ(gm().gameStatus, GameStaus::Fail);
}

namespace {
// Gives null when the panel has no direct child of that name, as after a rename in the scene.
const GameObject* OfferButton(const char* name) {
  Transform* t = GameManger::instance->rivivePanel->transform().Find(name);
  return t ? &t->gameObject() : nullptr;
}
}  // namespace

TEST_F(HealthTest, DecliningShowsTheFailScreenAtOnceAndStopsTheCountdown) {
  Boot();
  WaitForAds();
  StartLevel();
  CrashToOffer();
  house_ads::AdNetwork& net = *house_ads::AdNetwork::instance;
  // Nothing may be on screen yet, so the interstitial found below can come only from the decline.
  ASSERT_FALSE(net.IsShowingFullscreen());
  // A player past the first wins, which see no interstitial.
  dt::PlayerPrefs::SetInt(SavedKeys::LevelProgress, 5);
  Press(OfferButton("NoThanksButton"));
  EXPECT_TRUE(net.IsShowingFullscreen() && net.showingFormat() == house_ads::AdFormat::Interstitial)
      << "a declined revive shows an interstitial";
  EXPECT_FALSE(Shown(gm().rivivePanel));
  EXPECT_TRUE(Shown(gm().failScreen));
  EXPECT_EQ(float(gm().riviveTimerFill->fillAmount), 0.0f);
  std::string label = gm().countdownReviveText->text;
  h().StepSeconds(1);
  // The label is compared with itself a second later, since a decline may stop the countdown at
  // whatever value it had reached.
  EXPECT_EQ(gm().countdownReviveText->text, label) << "the countdown stopped";
  // The scooter starts with 3 points and the crash takes one.
  EXPECT_EQ(gm().remainingHealth, 2) << "a declined revive keeps the crash's cost";
}

TEST_F(HealthTest, ReviveGivesThePointBackAndPutsTheVehicleBackOnTheRoad) {
  Boot();
  StartLevel();
  int health = gm().remainingHealth;
  Handle<GameObject> model = Car_Random::instance->instantiatedCar;
  BreakLight* look = model->GetComponent<BreakLight>();
  ASSERT_TRUE(look && look->vehicleMesh);
  // A copy taken before the crash, because the revive replaces the list on the mesh and the end of
  // the test needs the original to compare with.
  std::vector<MaterialRef> own = look->vehicleMesh->materials;
  CrashToOffer();
  // A Handle and not a plain pointer: it turns false once its object is destroyed, which is how
  // the wreck's removal is checked further down.
  Handle<GameObject> wreck = gm().dummyCar;
  ASSERT_TRUE(wreck);
  EXPECT_EQ(gm().remainingHealth, health - 1);

  // Called directly, so the revive is tested here without an ad in between.
  gm().RiviveMe();
  EXPECT_EQ(gm().remainingHealth, health) << "a revived crash costs nothing";
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(0), -1), health);
  EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_FALSE(Shown(gm().levelFailPanel));
  EXPECT_TRUE(Shown(gm().gameplayPanel));
  EXPECT_TRUE(gm().touchpad->gameObject().activeInHierarchy());
  EXPECT_FALSE(Shown(gm().dropDistanceUIParent)) << "no trip bar with nothing aboard";
  EXPECT_TRUE(MovementContoller::instance->enabled());
  EXPECT_TRUE(model->activeSelf());
  EXPECT_NEAR(model->transform().localEulerAngles().z, 0, 0.01) << "upright again";
  EXPECT_TRUE(Shown(PlayerController::instance->collisionDetector));
  EXPECT_EQ(look->vehicleMesh->materials, gm().riviveMeshMat) << "the revive glow";
  // The wreck is checked after a step, as destroyed objects go at the end of a frame.
  h().Step();
  EXPECT_FALSE(wreck) << "the wreck is gone";
  ASSERT_TRUE(look->BreakLightParent);
  EXPECT_EQ(PlayerController::instance->breakLight.Get(), look->BreakLightParent.Get())
      << "the brake lights are the vehicle's, not the wreck's";
  h().PressAt(Harness::CenterOf(gm().touchpad->gameObject()));
  // Holding the pad drives the vehicle, so the brake lights must go out, and letting go must light
  // them again. This shows that the controller switches the model's own lights after the revive.
  h().Step(3);
  EXPECT_FALSE(look->BreakLightParent->activeSelf());
  h().Release();
  h().Step();
  EXPECT_TRUE(look->BreakLightParent->activeSelf()) << "they light up when the pad is let go";

  // The countdown no longer runs: the offer never turns into the fail screen.
  h().StepSeconds(3.5);
  // The wait of 3.5 s is longer than the offer's three seconds and the glow's two, so it serves
  // both checks.
  EXPECT_FALSE(Shown(gm().failScreen));
  EXPECT_EQ(look->vehicleMesh->materials, own) << "its own look after two seconds";

}

TEST_F(HealthTest, ReviveWithSomeoneAboardBringsTheTripBarBack) {
  Boot();
  StartLevel();
  // Set by hand, so the test needs no pick-up on the way.
  PlayerController::instance->playerState = Player::Occupied;  // a customer aboard
  CrashToOffer();
  // The bar is hidden during the offer even with a customer aboard, so its return below is the
  // revive's doing.
  EXPECT_FALSE(Shown(gm().dropDistanceUIParent));
  gm().RiviveMe();
  EXPECT_TRUE(Shown(gm().dropDistanceUIParent));
}

TEST_F(HealthTest, ReviveMakesTrafficHarmlessForTwoSeconds) {
  Boot();
  StartLevel();
  // A pedestrian lying hit and a train that stopped: what a crash leaves behind.
  World& world = h().world();
  GameObject* walker = world.CreateGameObject("Walker");
  auto* human = walker->AddComponent<Hurdle>();
  human->isHuman = true;
  GameObject* figure = world.CreateGameObject("Figure", &walker->transform());
  figure->AddComponent<BoxCollider>();
  auto* walk = figure->AddComponent<Animator>();
  walk->AddState("Idle", 1, true);
  human->humanDummy = figure;
  human->humanRagdoll = world.CreateGameObject("Ragdoll", &walker->transform());
  human->humanIndication = world.CreateGameObject("Marker", &walker->transform());
  GameObject* trainObject = world.CreateGameObject("Train");
  auto* train = trainObject->AddComponent<Hurdle>();
  train->isTrain = true;
  trainObject->AddComponent<BoxCollider>();
  auto* rails = trainObject->AddComponent<SplineAnimate>();
  train->spline = rails;
  h().Step();  // the hurdles start and register
  // Both hurdles must be in the controller's list before the crash. The check is for at least two
  // because the scene may bring hurdles of its own.
  ASSERT_GE(gm().trafficHurdle.size(), 2u);
  // From here the state after a crash is set by hand: the train's movement is off, the walker's
  // figure and marker are hidden and its walk is stopped. Each of these must be undone by the
  // revive.
  rails->SetEnabled(false);
  figure->SetActive(false);
  walk->SetBool("walk", false);
  human->humanIndication->SetActive(false);

  CrashToOffer();
  gm().RiviveMe();
  // Harmless means that the colliders are off while the traffic is visible and moving.
  EXPECT_FALSE(figure->GetComponent<BoxCollider>()->enabled());
  EXPECT_FALSE(trainObject->GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(rails->enabled()) << "the train moves on";
  EXPECT_TRUE(figure->activeSelf());
  EXPECT_TRUE(walk->GetBool("walk"));
  EXPECT_FALSE(human->humanRagdoll->activeSelf());
  EXPECT_TRUE(human->humanIndication->activeSelf());

  // At 1.8 s the colliders are still off and at 2.1 s they are back, which places the end at about
  // two seconds.
  h().StepSeconds(1.8);
  EXPECT_FALSE(trainObject->GetComponent<BoxCollider>()->enabled());
  h().StepSeconds(0.3);
  EXPECT_TRUE(figure->GetComponent<BoxCollider>()->enabled());
  EXPECT_TRUE(trainObject->GetComponent<BoxCollider>()->enabled());
}

TEST_F(HealthTest, CrashAtZeroPointsStaysAtZeroAndAReviveGivesOne) {
  Boot([] { SetPref(SavedKeys::VehicleHealth(0), 1); });
  StartLevel();
  gm().RemoveHealthPoint();  // worn out on the way
  CrashToOffer();
  // The count was already 0 before the crash, so the crash must neither take it to -1 nor store
  // such a value.
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(0), -1), 0);
  gm().RiviveMe();
  // The revive adds its point even though this crash took none: 0 + 1 = 1.
  EXPECT_EQ(gm().remainingHealth, 1);
  EXPECT_EQ(FilledIcons(), 1);
}

TEST_F(HealthTest, ReviveButtonRevivesOnceTheRewardedAdPaysOut) {
  Boot();
  WaitForAds();
  StartLevel();
  int health = gm().remainingHealth;
  CrashToOffer();
  house_ads::AdNetwork& net = *house_ads::AdNetwork::instance;
  Press(OfferButton("ReviveButton"));
  // Without this check a press that opened no ad would show up only later, as a wait that runs
  // out.
  ASSERT_TRUE(net.IsShowingFullscreen());
  EXPECT_EQ(net.showingFormat(), house_ads::AdFormat::Rewarded);
  // The ad is longer than the offer: the countdown runs out behind it, the reward still revives.
  ASSERT_TRUE(h().StepUntil([&] { return gm().gameStatus == GameStaus::Gameplay; }, net.rewardSeconds + 1));
  // Back to the count before the crash: the point is returned once, although the countdown and the
  // reward both came to an end.
  EXPECT_EQ(gm().remainingHealth, health);
  EXPECT_FALSE(Shown(gm().levelFailPanel));
  EXPECT_EQ(Time::timeScale(), 1.0f);
}
