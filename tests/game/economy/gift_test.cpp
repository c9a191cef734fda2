// The level-win gift: how far the bar fills, when the claim panel replaces the win screen, what it
// offers, and the tap-to-open gift in front of it.
#include "shop_fixture.h"

#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "game/economy/Gift_Panel.h"
#include "game/progression/TutorialController.h"

using namespace dt;

namespace {
// The default of -1 tells a key that was never written from a bar stored as empty, which is 0.
float Progress() { return PlayerPrefs::GetFloat(SavedKeys::DisplayCarProgress, -1); }
}  // namespace

// Starts a run directly at the gift routine on top of ShopTest's booted scene. WinWith boots a new
// game on each call, so a test that loops over cases drops h_ at the end of each round.
class GiftTest : public ShopTest {
 protected:
  // A returning player past the first gift on the win screen; the gift routine runs with the keys
  // as `keys` leaves them, and the bar has filled when this returns.
  void WinWith(const std::function<void()>& keys) {
    // The defaults are written first and `keys` last, so a case can override any of them, such as
    // the level number or the gift target. All of it happens before the first frame, while the
    // scene can still pick the values up.
    Boot([&] {
      ReturningPlayerAtLevel(5);
      SetPref(SavedKeys::FirstTimeClaim, 1);
      SetPref(SavedKeys::CarToDisplay, 3);
      if (keys) keys();
    });
    // The win screen is put up by hand and the gift routine started without LevelWin, so the level
    // number the routine reads is the one the keys left.
    gm().All_Panel_Off();
    gm().levelWinPanel->SetActive(true);
    shop().StartCoroutine(shop().MystryCarDelay());
    // 3.1 seconds outlasts the routine's own 3-second wait, after which the vehicle's outline must
    // be on screen. The next 1.8 seconds let the bar finish moving.
    h().StepSeconds(3.1);
    ASSERT_TRUE(Shown(&shop().carOutline->gameObject()));
    h().StepSeconds(1.8);
  }
  static void OwnAll() {
    // Covers vehicles 0 to 8. It belongs in the `keys` callback, so that the locked list is
    // already empty when the scene builds it.
    for (int i = 0; i < 9; ++i) SetPref(SavedKeys::UnlockCar(i), 1);
  }
};

TEST_F(GiftTest, TheBarGrowsTowardsTheSameVehicleAndStartsAgainForANewOne) {
  // A win adds half a bar. From 0.0 it reaches 0.5; from -0.7 it would reach -0.2, which is held
  // at 0; and the 0.4 stored for vehicle 4 is dropped because the target is 3, giving 0.5 and not
  // 0.9.
  struct Case {
    int displaying;  // the vehicle the stored bar belongs to
    float stored;
    float expected;
    const char* label;
  } cases[] = {{3, 0.0f, 0.5f, "50.0%"}, {3, -0.7f, 0.0f, "0.0%"}, {4, 0.4f, 0.5f, "50.0%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    WinWith([&] {
      SetPref(SavedKeys::DisplayingCar, c.displaying);
      PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, c.stored);
    });
    EXPECT_FLOAT_EQ(Progress(), c.expected);
    // The stored bar now belongs to the target vehicle, so the next win for vehicle 3 continues
    // it.
    EXPECT_EQ(Pref(SavedKeys::DisplayingCar), 3);
    EXPECT_FLOAT_EQ(shop().carLevelWin->fillAmount, c.expected);
    EXPECT_EQ(shop().mysteryCarProgress->text, c.label);
    EXPECT_TRUE(Shown(gm().levelWinPanel));
    EXPECT_FALSE(Shown(shop().carClaimPanel));
    h_.reset();
  }
}

TEST_F(GiftTest, AFullBarOffersTheVehicleOrCoinsAndDrawsTheNextGift) {
  // 0.9 plus the half bar of a win is 1.4, which is past full.
  WinWith([] {
    SetPref(SavedKeys::DisplayingCar, 3);
    PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0.9f);
  });
  EXPECT_FLOAT_EQ(Progress(), 1.0f) << "a target above 1 stores exactly 1";
  // claimIndex keeps the vehicle on offer, because CarToDisplay has by now moved on to the next
  // target, which must be one of the locked vehicles.
  EXPECT_EQ(shop().claimIndex, 3);
  EXPECT_FALSE(Shown(gm().levelWinPanel));
  ASSERT_TRUE(Shown(shop().carClaimPanel));
  const auto& locked = shop().lockCarIndex;
  EXPECT_NE(std::find(locked.begin(), locked.end(), Pref(SavedKeys::CarToDisplay)), locked.end());
  EXPECT_FALSE(gm().simpleClaimRewardButton->activeSelf());
  EXPECT_FALSE(gm().skipRewardButton->activeSelf()) << "a free gift is not declined";
  // Either offer may come up here, so the test reads which one did and holds the amount label and
  // the vehicle model to it.
  bool coins = gm().coinClaimRewardButton->activeSelf();
  EXPECT_NE(coins, gm().claimRewardButton->activeSelf()) << "one claim control or the other";
  EXPECT_EQ(gm().amountDisplay->gameObject().activeSelf(), coins);
  EXPECT_EQ(gm().giftCarPalacement->transform().childCount(), coins ? 0 : 1) << "a vehicle offer shows the vehicle";
  EXPECT_EQ(Pref(SavedKeys::UnlockCar(3)), 0) << "an offer hands nothing over by itself";
}

TEST_F(GiftTest, WithEveryVehicleOwnedTheGiftIsCoins) {
  // The bar goes from 0.5 to exactly 1.0, which already counts as full.
  WinWith([] {
    OwnAll();
    SetPref(SavedKeys::DisplayingCar, 3);
    PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0.5f);
    SetPref(SavedKeys::Coin, 10);
  });
  ASSERT_TRUE(shop().lockCarIndex.empty());
  EXPECT_EQ(Pref(SavedKeys::CarToDisplay), 3) << "no new gift vehicle is drawn";
  EXPECT_TRUE(gm().coinClaimRewardButton->activeSelf());
  EXPECT_FALSE(gm().claimRewardButton->activeSelf());
  EXPECT_EQ(gm().claimGiftImage->sprite, gm().coinGiftSprite);
  shop().CoinClaimReward();
  // The 10 coins from the start plus the gift's 1000.
  EXPECT_EQ(Coins(), 1010);
  EXPECT_FALSE(Shown(shop().carClaimPanel));
}

TEST_F(GiftTest, TheGiftTruckComesWithTheWinThatLeadsToLevelNineOrTheFirstWinAfter) {
  const int truck = 8;
  // The truck comes when it is not owned and LevelProgress is at least 8: 8 and 10 qualify, 7 is
  // too early. CompleteLevel varies between the rows to show that it plays no part.
  struct Case {
    int won, levelIndex;  // "LevelProgress" and "CompleteLevel" as the win finds them
    bool truckOwned, handedOver;
  } cases[] = {
      {8, 7, false, true},
      {8, 5, false, true},   // fuel levels do not move the level index: any index will do
      {10, 6, false, true},  // a win that missed it (a kill on the win screen) brings it later
      {7, 7, false, false},
      {9, 7, true, false},  // owned: the bar goes on as usual
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.won);
    // These keys replace the level 5 that WinWith sets for its returning player.
    WinWith([&] {
      SetPref(SavedKeys::CompleteLevel, c.levelIndex);
      SetPref(SavedKeys::LevelProgress, c.won);
      SetPref(SavedKeys::UnlockCar(truck), c.truckOwned ? 1 : 0);
      PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0.0f);
    });
    ASSERT_TRUE(gm().vehicleModels[truck].isOnGift);
    // The condition groups as (owned or handed over) ? 1 : 0, so a truck owned beforehand must
    // still be owned afterwards.
    EXPECT_EQ(Pref(SavedKeys::UnlockCar(truck)), c.truckOwned || c.handedOver ? 1 : 0);
    if (c.handedOver) {
      EXPECT_EQ(shop().claimIndex, truck);
      EXPECT_EQ(Pref(SavedKeys::PlayerCar), truck);
      EXPECT_TRUE(GameManger::isNewPurchase);
      // The truck's hand-over leaves the bar at its stored 0.0, while an ordinary win in the other
      // branch moves it to 0.5.
      EXPECT_FLOAT_EQ(Progress(), 0.0f);
      // The truck is already handed over at this point, so the panel has just the plain claim
      // button, with no coins to choose and nothing to skip.
      EXPECT_TRUE(gm().simpleClaimRewardButton->activeSelf());
      EXPECT_FALSE(gm().skipRewardButton->activeSelf());
      EXPECT_FALSE(gm().coinClaimRewardButton->activeSelf());
    } else {
      EXPECT_NE(Pref(SavedKeys::PlayerCar), truck);
      EXPECT_FLOAT_EQ(Progress(), 0.5f);
    }
    h_.reset();
    // isNewPurchase is static and outlives the harness, so without this a hand-over in one case
    // would still read as true in the next.
    ResetStatics();
  }
}

TEST_F(GiftTest, TheTruckComesWhicheverLevelKindWasWon) {
  // A fuel level stays 1 s, a normal one 3 s: the level number is raised before or after the gift's
  // own 3-second wait ends, and the gift must not depend on which.
  for (float stay : {1.0f, 3.0f}) {
    SCOPED_TRACE(stay);
    // WinWith is not used here, because the order under test lies between LevelWin raising the
    // number from 8 to 9 and the gift reading it.
    Boot([] {
      ReturningPlayerAtLevel(8);
      SetPref(SavedKeys::FirstTimeClaim, 1);
      SetPref(SavedKeys::CarToDisplay, 3);
      SetPref(SavedKeys::CompleteLevel, 3);
    });
    gm().StartCoroutine(gm().LevelWin(true, stay));
    // Long enough for the longer stay and the gift's wait in both rounds.
    h().StepSeconds(5);
    EXPECT_EQ(Pref(SavedKeys::LevelProgress), 9);
    EXPECT_EQ(Pref(SavedKeys::UnlockCar(8)), 1);
    EXPECT_EQ(Pref(SavedKeys::PlayerCar), 8);
    h_.reset();
    ResetStatics();
  }
}

TEST_F(GiftTest, AGiftTargetOutsideTheCatalogueIsLoggedAndBecomesVehicleZero) {
  // Created before the boot, so that it is listening when the gift routine logs.
  LogCapture log;
  WinWith([] { SetPref(SavedKeys::CarToDisplay, 99); });
  EXPECT_TRUE(log.Contains("_carToDisplay (99) is out of bounds!"));
  EXPECT_EQ(Pref(SavedKeys::DisplayingCar), 0);
}

TEST_F(GiftTest, TheGiftOpensOneTapPastTheLimitAndThenIgnoresTaps) {
  // The bar fills from 0.5 to 1.0 for vehicle 3, which brings up the claim panel with the closed
  // gift in front.
  WinWith([] {
    SetPref(SavedKeys::DisplayingCar, 3);
    PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0.5f);
  });
  auto& gift = *shop().carClaimPanel->GetComponent<Gift_Panel>();
  ASSERT_TRUE(Shown(gm().tapToOpenRewardPanel));
  EXPECT_FALSE(Shown(gm().claimGiftPanel));
  // The first maxTap taps are just counted. The picture changes from tapToSpin to tapToOpen at the
  // fourth.
  for (int tap = 1; tap <= gm().maxTap; ++tap) {
    h().Tap(*gm().tapToOpenRewardPanel);
    EXPECT_EQ(gift.counter, tap);
    EXPECT_EQ(gift.tapImage->sprite, tap < 4 ? gift.tapToSpin : gift.tapToOpen) << "tap " << tap;
    EXPECT_TRUE(Shown(gift.fillStarParent)) << "the stars stay up to the last tap";
    // Tap n fills star n - 1 and hides its question mark, while the star after it must still be
    // off. The inner check stops before the last star, which has none after it.
    if (tap <= int(gift.fillImage.size())) {
      EXPECT_TRUE(Shown(gift.fillImage[size_t(tap - 1)])) << "tap " << tap << " fills its star";
      if (tap < int(gift.fillImage.size())) { EXPECT_FALSE(gift.fillImage[size_t(tap)]->activeSelf()); }
      EXPECT_FALSE(gift.questionMarkImage[size_t(tap - 1)]->activeSelf());
    }
  }
  ASSERT_EQ(int(gift.fillImage.size()), gm().maxTap);
  for (auto& star : gift.fillImage) EXPECT_TRUE(Shown(star)) << "every star filled, the last one too";
  EXPECT_FALSE(gift.isTapMax);
  // This is tap maxTap + 1. It sets isTapMax and puts the counter back to 0, so it is the flag and
  // not the count that must hold off the taps that follow.
  h().Tap(*gm().tapToOpenRewardPanel);
  EXPECT_TRUE(gift.isTapMax);
  EXPECT_EQ(gift.counter, 0);
  h().Tap(*gm().tapToOpenRewardPanel);
  EXPECT_EQ(gift.counter, 0) << "taps while it opens do nothing";
  // The claim panel replaces the closed gift only after the opening animation, which 0.9 seconds
  // covers.
  h().StepSeconds(0.9);
  EXPECT_TRUE(Shown(gm().claimGiftPanel));
  EXPECT_FALSE(Shown(gm().tapToOpenRewardPanel));
  EXPECT_TRUE(Shown(gift.claimPanelConfetti));
}

TEST_F(GiftTest, SkippingOrClaimingLeavesThroughTheReload) {
  // The handlers are called through member pointers and not by tapping, because which claim button
  // is on screen depends on the offer drawn. Each row gives the coins and the ownership that must
  // result.
  struct Case {
    const char* name;
    void (CarShop::*control)();
    int coins;
    bool owned;
  } cases[] = {{"skip", &CarShop::NoThanksController, 0, false},
               {"claim the vehicle", &CarShop::CarClaimReward, 0, true},
               {"claim coins", &CarShop::SuccessCoin, 1000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WinWith([] {
      SetPref(SavedKeys::DisplayingCar, 3);
      PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0.5f);
    });
    (shop().*c.control)();
    EXPECT_FALSE(Shown(shop().carClaimPanel));
    EXPECT_EQ(Coins(), c.coins);
    EXPECT_EQ(Pref(SavedKeys::UnlockCar(3)), c.owned ? 1 : 0);
    EXPECT_EQ(GameManger::isNewPurchase, c.owned);
    EXPECT_TRUE(Shown(gm().loadingPanel)) << "the scene is on its way back";
    h_.reset();
    ResetStatics();
  }
}

TEST_F(GiftTest, TheNextGiftIsNeverTheVehicleHandedOverNow) {
  // Two locked vehicles, the bar full for vehicle 3: whatever the draw, the next target is vehicle 5.
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    SCOPED_TRACE(seed);
    WinWith([seed] {
      // Seeded before the first frame, so the draw made during the win follows from this seed.
      Random::InitState(seed);
      OwnAll();
      SetPref(SavedKeys::UnlockCar(3), 0);
      SetPref(SavedKeys::UnlockCar(5), 0);
      SetPref(SavedKeys::DisplayingCar, 3);
      PlayerPrefs::SetFloat(SavedKeys::DisplayCarProgress, 0.9f);
    });
    EXPECT_EQ(shop().claimIndex, 3);
    EXPECT_EQ(Pref(SavedKeys::CarToDisplay), 5);
    h_.reset();
    ResetStatics();
  }
}

TEST_F(GiftTest, TheShopTutorialsCoinsArePaidOnce) {
  Boot([] {
    ReturningPlayerAtLevel(2);
    SetPref(SavedKeys::Coin, 0);
  });
  // Four wins in a row must pay 1000 in total, not 4000.
  for (int win = 0; win < 4; ++win) TutorialController::instance->AtLevelWin();
  EXPECT_EQ(Coins(), 1000);
  EXPECT_TRUE(Shown(gm().shopButtonHand)) << "the guidance still points at the shop";
  // The restart leaves only what was saved, so the record that the coins were paid has to be there
  // as well as the coins.
  h().Restart();
  h().LoadScene("Game");
  h().Step();
  TutorialController::instance->AtLevelWin();
  EXPECT_EQ(PlayerPrefs::GetInt(SavedKeys::Coin), 1000) << "nor again after a restart";
}
