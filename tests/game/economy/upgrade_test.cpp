// Speed upgrades in the garage: their price (the last one double), the speed they add and keep, and
// what a short balance or an exhausted vehicle shows.
#include "shop_fixture.h"

#include "engine/spline/SplineAnimate.h"

using namespace dt;

// Each test boots the scene with its own saved coins and unlocks, opens the garage, and then
// either taps the upgrade button or calls the shop's handler directly. Results are read back from
// three places that must agree: the shop's labels, the saved keys and the speed the vehicle drives
// at. Selecting a vehicle and driving it are separate steps, so an upgrade may belong to a vehicle
// other than the one on the road.
TEST_F(ShopTest, TwoUpgradesRaiseTheSpeedAtTheNormalThenTheDoublePriceAndAreKept) {
  Boot([] {
    ReturningPlayerAtLevel();
    SetPref(SavedKeys::Coin, 900);
  });
  // Vehicle 0 from the catalogue: a scooter (base 20) with two upgrades of +2 at 300 coins.
  shop().GarageController(true);
  shop().ShopEnter();
  ASSERT_TRUE(Shown(shop().vehicleUpgradeButton));
  EXPECT_EQ(shop().carSpeedDisplayText->text, "Speed: 20kmh");
  EXPECT_EQ(shop().vehicleUpgradeCost->text, "300");

  h().Tap(*shop().vehicleUpgradeButton);
  // 900 - 300 leaves 600, which is precisely the doubled price of the second upgrade, so the next
  // tap tests the boundary where balance equals cost.
  EXPECT_EQ(Coins(), 600);
  EXPECT_EQ(shop().carSpeedDisplayText->text, "Speed: 22kmh");
  EXPECT_EQ(shop().vehicleUpgradeCost->text, "600") << "the last upgrade costs double";
  EXPECT_EQ(shop().shopObjDisplay->text, "<color=#FFF000>Speed Upgraded!</color>");
  EXPECT_FLOAT_EQ(gm().splineAnimate->MaxSpeed, 22) << "the vehicle drives at the new speed";

  h().Tap(*shop().vehicleUpgradeButton);
  EXPECT_EQ(Coins(), 0) << "exactly enough is enough";
  // The default of -1 tells a missing key from a stored 0: the exhausted state has to be written,
  // not merely absent.
  EXPECT_EQ(Pref(SavedKeys::RemainingUpgrades(0), -1), 0);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(SavedKeys::VehicleSpeed(0), 0), 24);
  EXPECT_FALSE(Shown(shop().vehicleUpgradeButton));

  // Nothing is upgraded after this point, so the 24 read below (20 + 2 + 2) can only come from
  // what was saved.
  h().Restart();
  h().LoadScene("Game");
  h().Step();
  h().StepSeconds(1.2);
  ASSERT_TRUE(CarShop::instance);
  EXPECT_FLOAT_EQ(CarShop::instance->vehicleSpeed, 24);
  EXPECT_FLOAT_EQ(GameManger::instance->splineAnimate->MaxSpeed, 24);
  EXPECT_FALSE(CarShop::instance->vehicleUpgradeButton->activeSelf()) << "still exhausted after a restart";
}

TEST_F(ShopTest, AShortBalanceOnlyShowsTheRedMessage) {
  Boot([] {
    ReturningPlayerAtLevel();
    // One coin short of the 300 that vehicle 0 asks for.
    SetPref(SavedKeys::Coin, 299);
  });
  shop().GarageController(true);
  shop().ShopEnter();
  h().Tap(*shop().vehicleUpgradeButton);
  EXPECT_EQ(shop().shopObjDisplay->text, "<color=#FF0000>Need More Cash!</color>");
  EXPECT_TRUE(Shown(shop().shopObjective));
  EXPECT_EQ(Coins(), 299);
  // A refused upgrade must leave no key behind, not even one holding the unchanged count.
  EXPECT_FALSE(PlayerPrefs::HasKey(SavedKeys::RemainingUpgrades(0)));
  EXPECT_FLOAT_EQ(shop().vehicleSpeed, 20);
  h().StepSeconds(3.1);
  EXPECT_FALSE(Shown(shop().shopObjective));
}

TEST_F(ShopTest, UpgradeStateFollowsTheCatalogueAndTheSavedSpeed) {
  Boot([] {
    ReturningPlayerAtLevel();
    SetPref(SavedKeys::UnlockCar(1), 1);
  });
  struct Case {
    int totalUgrade;
    float savedSpeed;  // < 0: none saved
    const char* label;
    const char* cost;
    bool control;
  } cases[] = {
      {1, -1, "Speed: 20kmh", "700", true},    // the only upgrade is the last one: double from the start
      {0, -1, "Speed: 20kmh", "350", false},   // nothing to upgrade
      {3, 28.5f, "Speed: 28.5kmh", "350", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The catalogue entry is changed in place before each load, and the test itself saves no count
    // of remaining upgrades for vehicle 1.
    gm().vehicleModels[1].totalUgrade = c.totalUgrade;
    // Removing the key first makes a negative savedSpeed mean "no key" whatever row ran before, so
    // rows can be reordered.
    PlayerPrefs::DeleteKey(SavedKeys::VehicleSpeed(1));
    if (c.savedSpeed >= 0) PlayerPrefs::SetFloat(SavedKeys::VehicleSpeed(1), c.savedSpeed);
    shop().LoadUpgradeInfo(&button(1));
    EXPECT_EQ(shop().carSpeedDisplayText->text, c.label);
    EXPECT_EQ(shop().vehicleUpgradeCost->text, c.cost);
    EXPECT_EQ(shop().vehicleUpgradeButton->activeSelf(), c.control);
  }
}

TEST_F(ShopTest, ALockedVehicleHasNoUpgradeControlAndIsNeverCharged) {
  Boot([] {
    ReturningPlayerAtLevel();
    SetPref(SavedKeys::Coin, 1000);
  });
  shop().GarageController(true);
  shop().ShopEnter();
  ASSERT_TRUE(shop().vehicleUpgradeButton->activeSelf());
  shop().LoadUpgradeInfo(&button(3));  // locked: 400 coins per upgrade
  EXPECT_FALSE(shop().vehicleUpgradeButton->activeSelf()) << "hidden beside a vehicle not owned";
  // The handler is called directly because the button is hidden: the refusal has to sit in
  // OnUpgrade itself. The 1000 coins cover the price of 400, so a short balance cannot be the
  // reason.
  shop().OnUpgrade(&button(3));
  EXPECT_EQ(Coins(), 1000);
  EXPECT_FALSE(PlayerPrefs::HasKey(SavedKeys::RemainingUpgrades(3)));
  EXPECT_FALSE(PlayerPrefs::HasKey(SavedKeys::RemainingUpgrades(0))) << "nor is the vehicle last driven";
}

TEST_F(ShopTest, AnUpgradeRaisesTheUpgradedVehiclesOwnSpeedAndTheHudShowsTheDrivenOne) {
  const int sedan = 4;  // a car: base 25, +3 per upgrade
  Boot([] {
    ReturningPlayerAtLevel();
    SetPref(SavedKeys::Coin, 5000);
    SetPref(SavedKeys::UnlockCar(sedan), 1);
  });
  // The test needs the driven vehicle to differ from the selected one; otherwise the two speeds
  // could not be told apart.
  ASSERT_EQ(gm().currentVehicle, VehicleTypes::SCOOTER);
  shop().GarageController(true);
  button(sedan).OnSlection();
  EXPECT_EQ(shop().carSpeedDisplayText->text, "Speed: 25kmh") << "its own type's base, not the driven scooter's";
  h().Tap(*shop().vehicleUpgradeButton);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(SavedKeys::VehicleSpeed(sedan), 0), 28);
  EXPECT_EQ(shop().carSpeedDisplayText->text, "Speed: 28kmh");
  EXPECT_FLOAT_EQ(gm().splineAnimate->MaxSpeed, 20) << "the scooter still drives at its own speed";
  EXPECT_EQ(gm().carSpeedDisplay->text, "20");

  // Driving the sedan: the movement and the HUD take its upgraded speed at once.
  h().Tap(*shop().driveButton);
  EXPECT_FLOAT_EQ(gm().splineAnimate->MaxSpeed, 28);
  EXPECT_EQ(gm().carSpeedDisplay->text, "28");
  shop().GarageController(true);
  shop().ShopEnter();
  // The sedan is now both selected and driven, so this second upgrade (28 + 3 = 31) must reach the
  // movement and the HUD as well.
  h().Tap(*shop().vehicleUpgradeButton);
  EXPECT_FLOAT_EQ(gm().splineAnimate->MaxSpeed, 31);
  EXPECT_EQ(gm().carSpeedDisplay->text, "31") << "the HUD follows the upgrade without a reload";
}
