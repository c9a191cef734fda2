// How a new player comes to drive the yellow cab that the third level asks for: the gift bar fills
// to a half at the first win and completely at the second, the cab is handed over, the closed gift
// is tapped open and claimed, and the third level starts with the cab.
#include "shop_fixture.h"

#include "engine/prefs/PlayerPrefs.h"

using namespace dt;


TEST_F(ShopTest, AFreshPlayerGetsTheCabAsTheFirstGiftAndDrivesItOnTheThirdLevel) {
  Boot();
  ASSERT_EQ(Pref(SavedKeys::LevelProgress), 1);
  auto winLevel = [&] {
    StartLevel();
    gm().StartCoroutine(gm().LevelWin(true, 3));
    h().StepSeconds(5);
  };

  // The gift reads the level number once the win has saved it: the first win is level 2's gift.
  winLevel();
  EXPECT_EQ(Pref(SavedKeys::UnlockCar(2)), 1) << "the first gift is handed over at once";
  EXPECT_EQ(Pref(SavedKeys::PlayerCar), 2);
  EXPECT_EQ(Pref(SavedKeys::FirstTimeClaim), 1);
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(SavedKeys::DisplayCarProgress, -1), 0.0f);
  EXPECT_EQ(shop().mysteryCarProgress->text, "100.0%");
  EXPECT_TRUE(GameManger::isNewPurchase);
  ASSERT_TRUE(Shown(gm().tapToOpenRewardPanel)) << "the closed gift replaces the win screen";
  EXPECT_FALSE(Shown(gm().levelWinPanel));
  for (int tap = 0; tap < gm().maxTap + 1; ++tap) {
    EXPECT_FALSE(Shown(gm().claimGiftPanel)) << "tap " << tap;
    h().Tap(*gm().tapToOpenRewardPanel);
  }
  h().StepSeconds(0.9);
  ASSERT_TRUE(Shown(gm().claimGiftPanel));
  ASSERT_TRUE(Shown(gm().simpleClaimRewardButton));
  EXPECT_FALSE(Shown(gm().skipRewardButton));
  h().Tap(*gm().simpleClaimRewardButton);
  h().StepSeconds(1.2);  // the reload, and the garage's second

  EXPECT_TRUE(Shown(gm().fullPlayButton)) << "a new vehicle starts with the plain play button";
  EXPECT_EQ(gm().currentVehicle, VehicleTypes::CAR);
  winLevel();
  EXPECT_FALSE(Shown(shop().carClaimPanel)) << "the next gift bar starts again";
  EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(SavedKeys::DisplayCarProgress, -1), 0.5f);
  h().StepSeconds(1.2);
  ASSERT_TRUE(Shown(gm().noThanksButton[0]));
  h().Tap(*gm().noThanksButton[0]);
  h().StepSeconds(1.2);

  EXPECT_EQ(Pref(SavedKeys::LevelProgress), 3);
  gm().Play();
  h().StepSeconds(1.1);
  EXPECT_EQ(gm().gameStatus, GameStaus::Gameplay) << "the third level takes the cab";
}
