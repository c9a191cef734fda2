// The garage: its buttons by vehicle type, viewing, buying, reward-ad unlocks, choosing the vehicle to
// drive, the locked list and the first-drive celebration.
#include "shop_fixture.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "game/ads/AdsHandler.h"

using namespace dt;

TEST_F(ShopTest, FreshInstallOwnsAndDrivesVehicleZeroAndAimsTheGiftAtTheCab) {
  // Passing false skips the fixture's wait, so the list can be seen while it is still empty.
  Boot({}, false);
  EXPECT_TRUE(shop().buyButtonList.empty()) << "the buttons come a second after the scene starts";
  h().StepSeconds(1.1);
  ASSERT_EQ(shop().buyButtonList.size(), gm().vehicleModels.size());
  EXPECT_EQ(Pref(SavedKeys::UnlockCar(0)), 1);
  EXPECT_TRUE(On(button(0).selectImage));
  EXPECT_FALSE(On(button(0).lockButton));
  // The target is held twice, as a saved key and in the shop's own field, and the two must agree.
  EXPECT_EQ(Pref(SavedKeys::CarToDisplay), 2);
  EXPECT_EQ(shop()._carToDisplay, 2);
  // Every vehicle but 0 is locked, in ascending order, since the lists are compared element by
  // element.
  std::vector<int> locked;
  for (int i = 1; i < int(gm().vehicleModels.size()); ++i) locked.push_back(i);
  EXPECT_EQ(shop().lockCarIndex, locked);
  for (int i = 0; i < int(gm().vehicleModels.size()); ++i) {
    // Vehicles that are neither car nor truck belong in the bike container. The button list itself
    // stays in vehicle order across all three containers, so an index into it is a vehicle number.
    const Handle<GameObject>* container = &shop().buyBikeButtonContainer;
    if (gm().vehicleModels[size_t(i)].VehicleType == VehicleTypes::CAR) container = &shop().buyCarButtonContainer;
    if (gm().vehicleModels[size_t(i)].VehicleType == VehicleTypes::TRUCK) container = &shop().buyTruckButtonContainer;
    EXPECT_EQ(shop().buyButtonList[size_t(i)]->transform().parent(), &(*container)->transform()) << "vehicle " << i;
  }
}

TEST_F(ShopTest, TheGarageStaysClosedBeforeTheFirstLevelNumber) {
  Boot([] { SetPref(SavedKeys::FirstTime, 1); });
  // Written after the boot, because a start can set the level number itself: a fresh player has 1
  // once the scene is up.
  SetPref(SavedKeys::LevelProgress, 0);
  Text* message = shop().restrictedButtonDisplay;
  GameObject& holder = message->transform().parent()->gameObject();
  shop().GarageController(true);
  EXPECT_FALSE(Shown(shop().shopPanel));
  EXPECT_TRUE(Shown(gm().menuPanel));
  EXPECT_TRUE(holder.activeSelf());
  EXPECT_EQ(message->text, "REQUIRED <color=#ff3333>LEVEL 2</color>");
  // The second press comes 2 seconds after the first, and the check below at 3.1 seconds. A press
  // that restarted the timer would keep the message up until 5. Blanking the text reveals whether
  // the second press writes it again.
  h().StepSeconds(2);
  message->text = "";
  shop().GarageController(true);
  EXPECT_EQ(message->text, "") << "a second press while it shows changes nothing";
  h().StepSeconds(1.1);
  EXPECT_FALSE(holder.activeSelf()) << "hidden three seconds after the first press, not the second";
}

TEST_F(ShopTest, OpeningViewsTheDrivenVehicleAndBackReturnsHome) {
  Boot([] { ReturningPlayerAtLevel(); });
  CarShop::Press(gm().carShopButton);  // the home screen may have other screens over it at start
  ASSERT_TRUE(Shown(shop().shopPanel));
  EXPECT_TRUE(Shown(shop().garadge));
  EXPECT_FALSE(Shown(gm().menuPanel));
  // Vehicle 0 is the one being driven, so the garage opens on it and offers DRIVE and not BUY.
  EXPECT_TRUE(Shown(shop().displayModels[0]));
  EXPECT_TRUE(Shown(shop().driveButton));
  EXPECT_FALSE(Shown(shop().globalBuyButton));
  shop().GarageController(false);
  EXPECT_FALSE(Shown(shop().shopPanel));
  EXPECT_FALSE(Shown(shop().garadge));
  EXPECT_TRUE(Shown(gm().menuPanel));
}

TEST_F(ShopTest, TheGarageStaysShutOnceALevelIsStarting) {
  Boot([] { ReturningPlayerAtLevel(); });
  // Gives the front object that a tap at the widget's centre would reach, or null when there is
  // none. Comparing it with the guard shows what takes the tap, which a garage that merely stays
  // shut would not.
  auto topmostAt = [](const GameObject& widget) -> const GameObject* {
    auto hits = EventSystem::Current()->RaycastAll(Harness::CenterOf(widget));
    return hits.empty() ? nullptr : hits.front().gameObject;
  };
  const GameObject& garage = *gm().carShopButton;
  ASSERT_TRUE(gm().Play());
  // In the second of the level-start animation the home screen's controls take no taps...
  EXPECT_EQ(topmostAt(garage), gm().levelStartGuard.Get());
  // This tap goes through the screen and meets the guard; the Press that follows goes to the
  // button directly, so the garage's own refusal is tested separately.
  h().Tap(garage);
  EXPECT_FALSE(Shown(shop().shopPanel));
  // ...and the garage itself refuses to open over a level under way.
  CarShop::Press(gm().carShopButton);
  EXPECT_FALSE(Shown(shop().shopPanel));
  // Passes the one-second start animation, so the last part runs with the level in play.
  h().StepSeconds(1.2);
  ASSERT_EQ(gm().gameStatus, GameStaus::Gameplay);
  EXPECT_FALSE(Shown(gm().levelStartGuard)) << "the road takes taps again";
  shop().GarageController(true);
  EXPECT_FALSE(Shown(shop().shopPanel));
  EXPECT_FALSE(Shown(gm().menuPanel)) << "the road, not the home screen";
  EXPECT_TRUE(Shown(gm().gameplayPanel));
}

TEST_F(ShopTest, BuyingTakesExactlyThePriceOrNothing) {
  const int blue = 1;  // a scooter for coins
  // One coin short must be refused with the balance untouched, and the exact price must be
  // accepted, leaving 0. That pins the comparison at its edge. The field's trailing underscore is
  // there because short is a C++ keyword.
  struct Case {
    int short_;  // coins missing
    bool bought;
  } cases[] = {{1, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.short_);
    Boot([] { ReturningPlayerAtLevel(); });
    // The price is read from the running scene's catalogue, so the coins can be set only after the
    // boot.
    int price = gm().vehicleModels[blue].vehicleCost;
    SetPref(SavedKeys::Coin, price - c.short_);
    shop().GarageController(true);
    // Selecting a locked vehicle puts it on view with its price; the payment waits for the tap on
    // BUY.
    button(blue).UnlockSelect();
    EXPECT_TRUE(Shown(shop().globalBuyButton));
    EXPECT_FALSE(Shown(shop().driveButton));
    EXPECT_EQ(shop().vehicleCostDispaly->text, std::to_string(price)) << "the game's coin, beside its icon";
    EXPECT_TRUE(On(shop().vehicleCostIcon));
    h().Tap(*shop().globalBuyButton);
    EXPECT_EQ(Shown(shop().shopObjective), !c.bought);
    if (!c.bought) { EXPECT_EQ(shop().shopObjDisplay->text, "<color=#FF0000>NOT ENOUGH COINS</color>") << "BUY says why not"; }
    EXPECT_EQ(Coins(), c.bought ? 0 : price - c.short_);
    EXPECT_EQ(Pref(SavedKeys::UnlockCar(blue)), c.bought ? 1 : 0);
    EXPECT_EQ(On(button(blue).lockButton), !c.bought);
    EXPECT_EQ(Pref(SavedKeys::PlayerCar), c.bought ? blue : 0);
    EXPECT_EQ(Shown(shop().shopPanel), !c.bought) << "a purchase drives the vehicle and closes the garage";
    // The next case must start with a new game, since this one may have bought the vehicle.
    h_.reset();
  }
}

TEST_F(ShopTest, ARewardAdVehicleUnlocksOnlyWhenTheAdPaysAndCostsNoCoins) {
  const int van = 6;
  Boot([] { ReturningPlayerAtLevel(); });
  ASSERT_TRUE(gm().vehicleModels[van].onWatchAD);
  EXPECT_TRUE(button(van).isRewardBuy);
  EXPECT_EQ(button(van).priceTag->text, "REWARD AD");
  EXPECT_FALSE(button(1).isRewardBuy) << "the first five are sold for coins";
  // A balance above zero, so that a wrong charge would show up in the check for 50 further down.
  SetPref(SavedKeys::Coin, 50);
  shop().GarageController(true);
  button(van).UnlockSelect();
  EXPECT_FALSE(Shown(shop().globalBuyButton));
  ASSERT_TRUE(Shown(shop().rewardAdBuyButton));
  h().Tap(*shop().rewardAdBuyButton);
  // The ad has been asked for but has not paid, and a second passing must not change that. The van
  // also has to stay in the locked list exactly once.
  h().StepSeconds(1);
  EXPECT_EQ(Pref(SavedKeys::UnlockCar(van)), 0) << "an ad that has not paid unlocks nothing";
  EXPECT_EQ(std::count(shop().lockCarIndex.begin(), shop().lockCarIndex.end(), van), 1);
  // Counted just before the reward, so that a later increase can come only from the unlock and not
  // from opening the garage.
  int saves = h().SaveCount();
  AdsHandler::Instance->RewardPlayer();
  // Gives the reward a few frames to reach the garage before the results are read.
  h().Step(6);
  EXPECT_EQ(Pref(SavedKeys::UnlockCar(van)), 1);
  EXPECT_GT(h().SaveCount(), saves) << "the unlock is flushed with it";
  EXPECT_EQ(Coins(), 50);
  EXPECT_EQ(Pref(SavedKeys::PlayerCar), 0) << "owned, not yet driven";
  EXPECT_TRUE(Shown(shop().shopPanel));
  EXPECT_TRUE(Shown(shop().driveButton)) << "the garage now offers to drive it";
  EXPECT_EQ(std::count(shop().lockCarIndex.begin(), shop().lockCarIndex.end(), van), 0);
}

TEST_F(ShopTest, AVehicleWithoutHealthCannotBeDrivenFromTheGarage) {
  Boot([] {
    // Vehicle 1 is owned but has no health, so a missing DRIVE button can only come from the
    // health.
    ReturningPlayerAtLevel();
    SetPref(SavedKeys::UnlockCar(1), 1);
    SetPref(SavedKeys::VehicleHealth(1), 0);
  });
  shop().GarageController(true);
  button(1).OnSlection();
  h().Step();
  EXPECT_FALSE(Shown(shop().driveButton));
  // Going back to a healthy vehicle must bring DRIVE back, so the button follows the vehicle on
  // view and does not stay hidden.
  button(0).OnSlection();
  h().Step();
  EXPECT_TRUE(Shown(shop().driveButton));
}

TEST_F(ShopTest, DrivingAnOwnedVehicleSelectsItAndCelebratesItsFirstDriveOnce) {
  Boot([] {
    ReturningPlayerAtLevel();
    SetPref(SavedKeys::UnlockCar(4), 1);
  });
  shop().GarageController(true);
  // The garage opens on the tab of the driven scooter, so the cars' tab has to be opened before
  // vehicle 4's button can be tapped.
  h().Tap(shop().buttonPanelPairs[1].button->gameObject());  // the cars
  h().Tap(*shop().buyButtonList[4]);
  EXPECT_TRUE(On(button(4).selectImage));
  // Two marks show at once while browsing: yellow on the vehicle being looked at and green on the
  // one being driven. Only DRIVE moves the driven mark.
  EXPECT_EQ(button(4).selectImage->GetComponent<Image>()->color, (Color{1, 235.0f / 255, 4.0f / 255, 1}))
      << "a browsed vehicle is marked yellow";
  EXPECT_EQ(button(0).selectImage->GetComponent<Image>()->color, (Color{0, 1, 0, 1}));
  EXPECT_TRUE(On(button(0).selectImage)) << "the driven one keeps its mark";
  h().Tap(*shop().driveButton);
  EXPECT_EQ(Pref(SavedKeys::PlayerCar), 4);
  EXPECT_EQ(Pref(SavedKeys::ShowDriveHandAfterHealth), 1);
  EXPECT_EQ(gm().currentVehicle, VehicleTypes::CAR);
  EXPECT_FALSE(Shown(shop().shopPanel));
  EXPECT_FALSE(On(button(0).selectImage));
  EXPECT_TRUE(On(button(4).selectImage));
  EXPECT_TRUE(Shown(shop().newCarDriveNotification));
  // The banner stays for two seconds, and once it has gone the vehicle's FirstTimeDrive key is
  // set. That key is what keeps the next selection of vehicle 4 quiet.
  h().StepSeconds(2.1);
  EXPECT_FALSE(Shown(shop().newCarDriveNotification));
  EXPECT_EQ(Pref(SavedKeys::FirstTimeDrive(4)), 1);

  shop().OnSelectCar(&button(4));
  EXPECT_FALSE(Shown(shop().newCarDriveNotification)) << "once per vehicle";

  // Celebrated again for another new vehicle, the banner goes when the garage opens over the home.
  SetPref(SavedKeys::UnlockCar(5), 1);
  shop().OnSelectCar(&button(5));
  ASSERT_TRUE(Shown(shop().newCarDriveNotification));
  shop().GarageController(true);
  EXPECT_FALSE(Shown(shop().newCarDriveNotification)) << "no banner over the garage";
  EXPECT_FALSE(Shown(shop().celebrationParticles));
  // Opening the garage cut the banner short, yet the first drive must still be recorded, or
  // vehicle 5 would be celebrated a second time.
  h().StepSeconds(2.1);
  EXPECT_EQ(Pref(SavedKeys::FirstTimeDrive(5)), 1);
  shop().GarageController(false);

  // Celebrated while the garage is open (a gift's first drive is announced two seconds after the
  // home screen comes), the banner waits for the garage to close.
  SetPref(SavedKeys::UnlockCar(6), 1);
  // The key is written directly and not through OnSelectCar, which would start the celebration
  // before the garage is open.
  SetPref(SavedKeys::PlayerCar, 6);
  shop().GarageController(true);
  shop().CheckFirstTimeDrive(&button(6));
  // One frame lets the waiting celebration run, so a banner that ignored the open garage would be
  // visible by now.
  h().Step();
  EXPECT_FALSE(Shown(shop().newCarDriveNotification)) << "not over the garage";
  shop().GarageController(false);
  h().Step();
  EXPECT_TRUE(Shown(shop().newCarDriveNotification)) << "over the home screen once the garage closes";
  // The two seconds count from when the banner appears over the home screen, not from the call
  // made while the garage was open.
  h().StepSeconds(2.1);
  EXPECT_EQ(Pref(SavedKeys::FirstTimeDrive(6)), 1);
  // Vehicle 4 has already had its celebration, so neither of these two selections may bring up the
  // banner.
  shop().OnSelectCar(&button(4));
  shop().OnSelectCar(&button(0));
  EXPECT_FALSE(Shown(shop().newCarDriveNotification)) << "vehicle 0 is never celebrated";
  EXPECT_FALSE(PlayerPrefs::HasKey(SavedKeys::FirstTimeDrive(0)));
}

TEST_F(ShopTest, AVehicleNowOwnedLeavesTheLockedListAndTheGiftTargetMovesOn) {
  Boot([] { ReturningPlayerAtLevel(); });
  // A refused purchase no longer appends the vehicle again; a list that holds it twice loses both.
  SetPref(SavedKeys::Coin, 0);
  shop().GarageController(true);
  button(3).UnlockSelect();
  // With no coins the purchase is refused, and the locked list must still hold vehicle 3 exactly
  // once.
  h().Tap(*shop().globalBuyButton);
  EXPECT_EQ(std::count(shop().lockCarIndex.begin(), shop().lockCarIndex.end(), 3), 1);
  // The target moves only when the vehicle now owned was the target and something is left to
  // choose. In the third row both copies of 3 go, but the target 5 stays; in the last the list is
  // empty, so the saved target remains 4.
  struct Case {
    std::vector<int> locked;
    int target, owned;
    std::vector<int> left;
    bool moves;
  } cases[] = {
      {{2, 3, 5}, 3, 3, {2, 5}, true},
      {{2, 5}, 2, 2, {5}, true},  // one left: it becomes the target, never the owned one
      {{3, 5, 3}, 5, 3, {5}, false},
      {{4}, 4, 4, {}, false},  // none left: the coin gift comes next
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owned);
    // The list and the keys are written directly, so each row is independent of what the row
    // before it left behind.
    shop().lockCarIndex = c.locked;
    SetPref(SavedKeys::CarToDisplay, c.target);
    SetPref(SavedKeys::UnlockCar(c.owned), 1);
    shop().HandleLockCars(false, c.owned);
    EXPECT_EQ(shop().lockCarIndex, c.left);
    if (c.moves) {
      EXPECT_NE(Pref(SavedKeys::CarToDisplay), c.owned);
      // With 2 and 5 left either may be drawn, so the test asks only that the new target is in the
      // list; with 5 alone it has to be 5.
      EXPECT_NE(std::find(c.left.begin(), c.left.end(), Pref(SavedKeys::CarToDisplay)), c.left.end());
      EXPECT_EQ(shop()._carToDisplay, Pref(SavedKeys::CarToDisplay));
    } else {
      EXPECT_EQ(Pref(SavedKeys::CarToDisplay), c.target);
    }
  }
}

TEST_F(ShopTest, AGiftHandOverDrivesTheVehicleEvenWithoutHealthAndIsFlushedWithIt) {
  Boot([] {
    ReturningPlayerAtLevel();
    // The garage offers no DRIVE for a vehicle without health, but a gift must become the driven
    // vehicle all the same.
    SetPref(SavedKeys::VehicleHealth(3), 0);
  });
  // Taken after the boot, so that saves made while the scene started do not count as the
  // hand-over's flush.
  int saves = h().SaveCount();
  button(3).ClaimByMystery();
  EXPECT_EQ(Pref(SavedKeys::UnlockCar(3)), 1);
  EXPECT_EQ(Pref(SavedKeys::PlayerCar), 3);
  EXPECT_FALSE(On(button(3).lockButton));
  EXPECT_EQ(std::count(shop().lockCarIndex.begin(), shop().lockCarIndex.end(), 3), 0);
  EXPECT_TRUE(GameManger::isNewPurchase);
  EXPECT_GT(h().SaveCount(), saves);
}

TEST_F(ShopTest, TheGarageShowsTheVehicleOfTheTabInViewWithItsHealth) {
  const int cab = 2, truck = 7;
  Boot([] {
    ReturningPlayerAtLevel();
    SetPref(SavedKeys::UnlockCar(cab), 1);
    SetPref(SavedKeys::PlayerCar, cab);
    SetPref(SavedKeys::VehicleHealth(cab), 2);
  });
  auto tabShown = [&](int tab) { return Shown(shop().buttonPanelPairs[size_t(tab)].panel); };
  auto model = [&](int i) { return On(shop().displayModels[size_t(i)]); };

  // Opens on the driven cab's tab, showing the cab, its health and what a repair costs.
  shop().GarageController(true);
  // Tabs 0, 1 and 2 hold the scooters, the cars and the trucks. The driven cab decides which one
  // opens, even though scooter 0 is owned too.
  EXPECT_TRUE(tabShown(1));
  EXPECT_FALSE(tabShown(0));
  EXPECT_TRUE(model(cab));
  EXPECT_TRUE(Shown(shop().driveButton));
  // The repair price is shown only while health is missing: 2 of 4 has it, and the full 4 of 4
  // below does not.
  EXPECT_EQ(shop().healthDisplay->text, Format("HEALTH 2/4   REPAIR {0}", gm().vehicleModels[cab].repairCost));
  SetPref(SavedKeys::Coin, 5000);
  // The repair acts on the driven vehicle and costs coins, hence the 5000. The garage is open the
  // whole time, so its label has to refresh without being reopened.
  gm().ResetHealthToMax();
  EXPECT_EQ(shop().healthDisplay->text, "HEALTH 4/4") << "a repair shows at once";

  // The trucks' tab shows a truck (none owned: the first, with its price and BUY), never the cab.
  h().Tap(shop().buttonPanelPairs[2].button->gameObject());
  EXPECT_TRUE(tabShown(2));
  EXPECT_TRUE(model(truck));
  EXPECT_FALSE(model(cab));
  EXPECT_TRUE(Shown(shop().globalBuyButton));
  EXPECT_FALSE(Shown(shop().driveButton));
  EXPECT_EQ(shop().vehicleCostDispaly->text, std::to_string(gm().vehicleModels[truck].vehicleCost));
  EXPECT_FALSE(On(shop().vehicleUpgradeButton)) << "nothing to upgrade on a vehicle not owned";
  // This test saves no health for the truck, and it is shown with its full 5. The cab's maximum is
  // 4, so a label left over from the cab would be caught.
  EXPECT_EQ(shop().healthDisplay->text, "HEALTH 5/5");

  // Back to the scooters: the owned scooter, with DRIVE and no price or BUY left over from the truck.
  h().Tap(shop().buttonPanelPairs[0].button->gameObject());
  // The driven cab is not in this tab, so the tab falls back on a vehicle that is owned, here
  // scooter 0.
  EXPECT_TRUE(model(0));
  EXPECT_TRUE(Shown(shop().driveButton));
  EXPECT_FALSE(Shown(shop().globalBuyButton));
  // The truck's price was written here a moment ago. An owned vehicle must empty the text and turn
  // the coin icon off, as the icon would otherwise stand alone.
  EXPECT_EQ(shop().vehicleCostDispaly->text, "");
  EXPECT_FALSE(On(shop().vehicleCostIcon));
  EXPECT_EQ(shop().carSpeedDisplayText->text, "Speed: 20kmh");
}
