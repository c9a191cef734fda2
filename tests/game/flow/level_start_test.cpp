// Level start: the restrictions of Play, the maintenance notice, and the level-start animation.
#include "engine/audio/AudioSource.h"
#include "flow_fixture.h"
#include "game/driving/Car_Random.h"
#include "game/driving/MovementContoller.h"
#include "game/economy/CarShop.h"

using namespace dt;

struct RestrictionCase {
  const char* name;
  int levelProgress;
  int playerCar;
  const char* required;  // the vehicle the message asks for; empty: the level starts
};

class RestrictionTest : public FlowTest, public ::testing::WithParamInterface<RestrictionCase> {};

TEST_P(RestrictionTest, PlayStartsOrShowsTheRequiredVehicle) {
  const RestrictionCase& c = GetParam();
  Boot([&] {
    ReturningPlayer();
    SetPref(SavedKeys::LevelProgress, c.levelProgress);
    SetPref(SavedKeys::PlayerCar, c.playerCar);
  });
  Text* message = CarShop::instance->restrictedButtonDisplay;
  GameObject& holder = message->transform().parent()->gameObject();
  gm().Play();
  h().StepSeconds(1.5);
  if (*c.required) {
    EXPECT_EQ(gm().gameStatus, GameStaus::None);
    EXPECT_TRUE(Shown(gm().menuPanel));
    EXPECT_EQ(message->text, std::string("REQUIRED <color=#FEFF00>") + c.required + "</color>");
    EXPECT_TRUE(holder.activeInHierarchy());
    h().StepSeconds(1.6);
    EXPECT_FALSE(holder.activeInHierarchy()) << "the message goes after 3 seconds";
  } else {
    EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
    EXPECT_FALSE(holder.activeInHierarchy());
  }
}

// Catalogue: 0 and 1 scooters, 2 the yellow cab (a gift car), 8 a gift truck.
INSTANTIATE_TEST_SUITE_P(Play, RestrictionTest,
                         ::testing::Values(RestrictionCase{"Level12GiftCar", 12, 2, "TRUCK"},
                                           RestrictionCase{"Level12GiftTruck", 12, 8, ""},
                                           RestrictionCase{"Level12BoughtScooter", 12, 1, ""},
                                           RestrictionCase{"Level3Scooter", 3, 0, "YELLOW CAB CAR"},
                                           RestrictionCase{"Level3YellowCab", 3, 2, ""},
                                           RestrictionCase{"Level4Scooter", 4, 0, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FlowTest, VehicleWithoutHealthShowsTheMaintenanceNoticeInsteadOfStarting) {
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::VehicleHealth(0), 0);
  });
  ASSERT_EQ(gm().remainingHealth, 0);
  gm().Play();
  h().Step();
  EXPECT_TRUE(Shown(gm().carNeedMaintenanceObj));
  h().StepSeconds(1.3);
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_TRUE(Shown(gm().carNeedMaintenanceObj));
  h().StepSeconds(0.3);
  EXPECT_FALSE(Shown(gm().carNeedMaintenanceObj));
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
}

TEST_F(FlowTest, LevelStartAnimationReachesGameplayAfterOneSecond) {
  // A fuel level starts from the plain play button, so the test can press it.
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::FuelLevel, 1);
  });
  ASSERT_TRUE(Shown(gm().fullPlayButton));
  Press(*gm().fullPlayButton);
  for (auto& a : gm().menuButtonsAnimator) EXPECT_TRUE(a->GetBool("Reverse"));

  h().StepSeconds(0.85);
  EXPECT_EQ(gm().gameStatus, GameStaus::None);
  EXPECT_TRUE(Shown(gm().menuPanel));
  EXPECT_FALSE(Shown(gm().gameplayPanel));

  h().StepSeconds(0.2);
  EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay);
  EXPECT_FALSE(Shown(gm().menuPanel));
  EXPECT_TRUE(Shown(gm().gameplayPanel));
  EXPECT_TRUE(gm().touchpad->gameObject().activeInHierarchy());
  EXPECT_TRUE(Shown(gm().DotsParent));
  for (auto& a : gm().menuButtonsAnimator) EXPECT_FALSE(a->GetBool("Reverse"));

  AudioSource* engine = MovementContoller::instance->audioSource;
  EXPECT_FALSE(engine->isPlaying());
  h().StepSeconds(1.6);
  EXPECT_TRUE(engine->isPlaying()) << "the engine loop starts 1.5 seconds after gameplay";
}

TEST_F(FlowTest, StoredVehicleOutsideTheCatalogueDrivesVehicleZero) {
  LogCapture log;
  Boot([] {
    ReturningPlayer();
    SetPref(SavedKeys::LevelProgress, 12);
    SetPref(SavedKeys::PlayerCar, 50);
  });
  EXPECT_TRUE(log.ContainsSubstring("outside the catalogue"));
  ASSERT_TRUE(Car_Random::instance->instantiatedCar);
  EXPECT_EQ(Car_Random::instance->instantiatedCar->name, gm().vehicleModels[0].vehicle.name());
  StartLevel();  // no catalogue entry to test the level-12 rule against: the level starts
}
