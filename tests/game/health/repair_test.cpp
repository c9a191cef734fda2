// Repair for coins from the home screen's repair button, and its refusal without enough coins.
#include "engine/fx/Animator.h"
#include "engine/ui/Ui.h"
#include "game/driving/PlayerController.h"
#include "game/economy/CarShop.h"
#include "game/orders/OrderMassageHandler.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "health_fixture.h"

using namespace dt;

TEST_F(HealthTest, RepairButtonPaysForAFullRepair) {
  Boot([] {
    SetPref(SavedKeys::VehicleHealth(0), 0);
    // The loaded scooter costs 200 to repair, so 500 coins must leave 300.
    SetPref(SavedKeys::Coin, 500);
  });
  h().StepSeconds(0.5);
  ASSERT_TRUE(Shown(gm().maintenanceVehicleShopButton));

  Press(gm().maintenanceVehicleShopButton);
  EXPECT_EQ(Pref(SavedKeys::Coin), 300);
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(0), -1), 3);
  EXPECT_EQ(gm().remainingHealth, 3);
  EXPECT_EQ(FilledIcons(), 3);
  EXPECT_FALSE(Shown(gm().maintenanceVehicleShopButton));
  EXPECT_FALSE(PlayerController::instance->needMaintenanceParticles->activeSelf());
  EXPECT_FALSE(gm().carShopButton->transform().GetChild(0)->gameObject().activeSelf());
  EXPECT_TRUE(Shown(gm().repairHealthEffect));
  // The animator is enabled just for the length of the repair effect. Both are on here and both
  // are off again 2.1 s later, after the waits of 0.5 s and 1.6 s.
  EXPECT_TRUE(gm().vehicleWorkAnimator->enabled());
  EXPECT_TRUE(gm().vehicleWorkAnimator->GetCurrentAnimatorStateInfo(0).IsName("VehicleWork"));

  h().StepSeconds(0.5);
  EXPECT_TRUE(Shown(OrderMassageHandler::instance->om_Parent)) << "the orders come back once it can drive";
  h().StepSeconds(1.6);
  EXPECT_FALSE(Shown(gm().repairHealthEffect));
  EXPECT_FALSE(gm().vehicleWorkAnimator->enabled());

  StartLevel();  // the repaired vehicle drives
}

TEST_F(HealthTest, RepairWithoutEnoughCoinsChangesNothing) {
  Boot([] {
    SetPref(SavedKeys::VehicleHealth(0), 0);
    // One coin short of the price of 200, the closest case that must still be refused.
    SetPref(SavedKeys::Coin, 199);
  });
  // The count is taken beforehand because start-up may have vibrated already; the refusal has to
  // add exactly one.
  int vibrations = h().platform().vibrations;
  LogCapture log;
  // Called directly and not through the button, so the refusal is shown to lie in the repair
  // itself.
  gm().ResetHealthToMax();
  EXPECT_TRUE(log.ContainsSubstring("Not Enough Cash"));
  EXPECT_EQ(h().platform().vibrations, vibrations + 1);
  EXPECT_EQ(Pref(SavedKeys::Coin), 199);
  EXPECT_EQ(Pref(SavedKeys::VehicleHealth(0), -1), 0);
  EXPECT_EQ(gm().remainingHealth, 0);
  EXPECT_FALSE(Shown(gm().repairHealthEffect));
}

TEST_F(HealthTest, GarageRepairsTheVehicleInViewInPlaceOfItsDriveButton) {
  Boot([] {
    SetPref(SavedKeys::LevelProgress, 1);  // the garage opens from level progress 1
    SetPref(SavedKeys::VehicleHealth(0), 0);
    SetPref(SavedKeys::Coin, 500);
  });
  CarShop::instance->GarageController(true);
  h().Step();
  ASSERT_TRUE(Shown(CarShop::instance->shopPanel));
  // It stands beside the drive button, whose place it takes.
  Transform* found = CarShop::instance->driveButton->transform().parent()->Find("RepairHolder/RepairButton");
  // The lookup goes by path under the drive button's parent, so renaming or moving the repair
  // button in the scene ends the test here, before the pointer is used.
  ASSERT_TRUE(found);
  GameObject& repair = found->gameObject();
  EXPECT_TRUE(Shown(&repair));
  EXPECT_FALSE(Shown(CarShop::instance->driveButton));
  EXPECT_EQ(repair.transform().Find("Cost/Amount")->gameObject().GetComponent<Text>()->text, "200");
  // Checked in the hierarchy, because the smoke's own flag could be set while a hidden parent
  // keeps it out of sight.
  EXPECT_TRUE(CarShop::instance->needMaintenanceParticles->activeInHierarchy()) << "the garage's smoke";
  gm().LoadHealth(0);  // viewing it again while the garage is open
  EXPECT_TRUE(Shown(CarShop::instance->driveCarHandNav)) << "the hand points to where the vehicle drives from";

  Press(&repair);
  // The step lets the garage settle after the press, before the two buttons are checked for having
  // changed places again.
  h().Step();
  EXPECT_EQ(Pref(SavedKeys::Coin), 300);
  EXPECT_EQ(gm().remainingHealth, 3);
  EXPECT_FALSE(Shown(&repair));
  EXPECT_TRUE(Shown(CarShop::instance->driveButton));
  EXPECT_FALSE(CarShop::instance->needMaintenanceParticles->activeSelf());
}
