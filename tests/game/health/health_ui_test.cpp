// What the player sees of the loaded vehicle's health: the heart row, and for a vehicle without
// points the repair button with its price, the smoke, the shop badge and no order board.
#include "engine/ui/RectTransform.h"
#include "game/driving/DamageParticles.h"
#include "game/driving/PlayerController.h"
#include "game/orders/OrderMassageHandler.h"
#include "health_fixture.h"

using namespace dt;

namespace {
struct IconCase {
  const char* name;
  int car;     // catalogue: 0 a scooter (3 points, repair 200), 2 the yellow cab (4 points, repair 400)
  int stored;  // "VehicleHealth{car}", -1 for none (a vehicle never damaged)
  int icons, filled;
  const char* cost;
  const char* smoke;  // the smoke of the vehicle's type
};

class HealthIcons : public HealthTest, public ::testing::WithParamInterface<IconCase> {};

TEST_P(HealthIcons, RowAndMaintenanceFollowTheStoredPoints) {
  const IconCase& c = GetParam();
  Boot([&] {
    SetPref(SavedKeys::PlayerCar, c.car);
    SetPref(SavedKeys::UnlockCar(c.car), 1);
    if (c.stored >= 0) SetPref(SavedKeys::VehicleHealth(c.car), c.stored);
  });
  h().StepSeconds(0.5);  // the order board check runs 0.3 s after the icons
  bool broken = c.filled == 0;

  ASSERT_EQ(int(gm().healthPointList.size()), c.icons);
  EXPECT_EQ(gm().healthPointContainer->transform().childCount(), c.icons);
  EXPECT_EQ(FilledIcons(), c.filled);
  for (int i = 0; i < c.filled; ++i) EXPECT_TRUE(gm().healthPointList[size_t(i)]->hpFill->activeSelf()) << "the first points are the full ones";
  // The hearts stand in a row, not on top of each other.
  for (int i = 1; i < c.icons; ++i) {
    float left = gm().healthPointList[size_t(i - 1)]->GetComponent<RectTransform>()->ScreenRect().max().x;
    float right = gm().healthPointList[size_t(i)]->GetComponent<RectTransform>()->ScreenRect().min().x;
    EXPECT_LE(left, right) << "icon " << i;
  }

  EXPECT_EQ(Shown(gm().maintenanceVehicleShopButton), broken);
  EXPECT_EQ(gm().maintenanceCostDisplay[0]->text, c.cost);
  EXPECT_EQ(gm().carShopButton->transform().GetChild(0)->gameObject().activeSelf(), broken) << "the shop badge";
  EXPECT_EQ(Shown(OrderMassageHandler::instance->om_Parent), !broken) << "no orders for a vehicle that cannot drive";

  GameObject* smoke = PlayerController::instance->needMaintenanceParticles;
  EXPECT_EQ(smoke->activeSelf(), broken);
  if (broken) {
    auto* damage = smoke->GetComponent<DamageParticles>();
    for (GameObject* puff : {damage->scooterSmokes.Get(), damage->carSmokes.Get(), damage->truckSmokes.Get()})
      EXPECT_EQ(puff->activeSelf(), puff->name == c.smoke) << puff->name;
  }
}

INSTANTIATE_TEST_SUITE_P(Health, HealthIcons,
                         ::testing::Values(IconCase{"FreshScooter", 0, -1, 3, 3, "200", "ScooterSmokes"},
                                           IconCase{"WornScooter", 0, 1, 3, 1, "200", "ScooterSmokes"},
                                           IconCase{"BrokenScooter", 0, 0, 3, 0, "200", "ScooterSmokes"},
                                           IconCase{"FreshCab", 2, -1, 4, 4, "400", "CarSmokes"},
                                           IconCase{"BrokenCab", 2, 0, 4, 0, "400", "CarSmokes"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, ReloadingHealthReplacesTheIcons) {
  Boot();
  gm().LoadHealth(2);
  gm().LoadHealth(2);  // twice in one frame, as the shop and the vehicle placer may do
  h().Step();
  EXPECT_EQ(gm().healthPointContainer->transform().childCount(), 4);
  EXPECT_EQ(int(gm().healthPointList.size()), 4);
  EXPECT_EQ(FilledIcons(), 4);

  LogCapture log;
  gm().LoadHealth(99);
  EXPECT_TRUE(log.ContainsSubstring("not in the catalogue"));
  EXPECT_EQ(gm().maxHealth, 4) << "an unknown vehicle leaves the loaded one";
}

TEST_F(HealthTest, PointsStayWithinZeroAndMax) {
  Boot([] { SetPref(SavedKeys::VehicleHealth(0), 1); });
  gm().RemoveHealthPoint();
  gm().RemoveHealthPoint();
  EXPECT_EQ(gm().remainingHealth, 0);
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(0), -1), 0);
  for (int i = 0; i < 5; ++i) gm().AddHealthPoint();
  EXPECT_EQ(gm().remainingHealth, 3);
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(0), -1), 3);
  EXPECT_EQ(FilledIcons(), 3);
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(1), -1), -1) << "only the loaded vehicle's points change";
}

TEST_F(HealthTest, WinningWithTheLastPointLeavesOnlyTheRepairAtHome) {
  Boot([] { SetPref(SavedKeys::VehicleHealth(0), 1); });
  StartLevel();
  gm().StartCoroutine(gm().LevelWin(true, 0));
  h().StepSeconds(0.2);
  EXPECT_EQ(gm().remainingHealth, 0);
  EXPECT_EQ(FilledIcons(), 0);
  EXPECT_TRUE(PlayerController::instance->needMaintenanceParticles->activeSelf());

  gm().Retry();
  h().StepSeconds(0.5);
  ASSERT_TRUE(Shown(gm().menuPanel));
  EXPECT_TRUE(Shown(gm().maintenanceVehicleShopButton));
  EXPECT_FALSE(Shown(OrderMassageHandler::instance->om_Parent));
  gm().Play();
  h().StepSeconds(1.2);
  EXPECT_TRUE(Shown(gm().carNeedMaintenanceObj));
  EXPECT_EQ(gm().gameStatus, GameStaus::None) << "a vehicle without points does not start";
}
}  // namespace

namespace {
// Where the home screen starts from the plain play button, the health check never brings the board.
TEST_F(HealthTest, HealthCheckLeavesTheBoardAwayWhereHomeDoesNotOfferIt) {
  struct Case {
    const char* name;
    bool fuelLevel, newPurchase;
  } cases[] = {{"fuel level", true, false}, {"new vehicle to announce", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Boot([&] {
      if (c.fuelLevel) SetPref(SavedKeys::FuelLevel, 1);
      GameManger::isNewPurchase = c.newPurchase;
    });
    ASSERT_EQ(gm().remainingHealth, 3);
    h().StepSeconds(0.5);
    EXPECT_TRUE(Shown(gm().fullPlayButton));
    EXPECT_FALSE(Shown(OrderMassageHandler::instance->om_Parent));
    TearDown();
  }
}
}  // namespace
