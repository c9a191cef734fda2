// The ads in the real scene "Game": the privacy popup on a first start, the facade across reloads,
// the interstitial at a level restart and the rewarded coins; the ad screens are tapped as a player would.
#include <gtest/gtest.h>

#include <memory>

#include "../game_scene_fixture.h"
#include "engine/harness/Harness.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/ApplovinMaxConfigs.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/scene/GameScene.h"

namespace {
class AdsSceneTest : public GameSceneTest {
 protected:
  // Starts the scene with the FirstTime key set to 1; policyAccepted decides whether the privacy
  // popup has been answered beforehand.
  void Boot(bool policyAccepted) {
    BootScene([&] {
      SetPref(SavedKeys::FirstTime, 1);
      if (policyAccepted) AcceptPrivacy();
    });
  }
  // Looks up a child by its path below root, such as "Card/AcceptButton", and names the path in
  // the failure when it is not there.
  static const dt::GameObject& Find(const dt::Handle<dt::GameObject>& root, const char* path) {
    dt::Transform* t = root->transform().Find(path);
    EXPECT_TRUE(t) << path;
    return t->gameObject();
  }
  // Reads the current instance on each call and keeps no pointer, so it can also be used after a
  // scene reload.
  house_ads::AdNetwork& net() { return *house_ads::AdNetwork::instance; }
};

TEST_F(AdsSceneTest, FirstStartShowsThePrivacyPopupOverTheHomeScreenUntilAccepted) {
  Boot(false);
  ASSERT_TRUE(h().StepUntil([] { return AdsHandler::Instance->privacyPolicy->activeInHierarchy(); }, 2));
  h().StepSeconds(3);
  EXPECT_FALSE(ApplovinMaxConfigs::Instance) << "the wrapper waits hidden";
  // The policy link opens one address, which the headless platform records without starting a
  // browser. The popup has to stay up, as the accept button is tapped next.
  h().Tap(Find(AdsHandler::Instance->privacyPolicy, "Card/PolicyButton"));
  ASSERT_EQ(h().platform().openedUrls.size(), 1u);
  EXPECT_EQ(h().platform().openedUrls[0], gm().privacyPolicyUrl);

  h().Tap(Find(AdsHandler::Instance->privacyPolicy, "Card/AcceptButton"));
  EXPECT_FALSE(AdsHandler::Instance->privacyPolicy->activeInHierarchy());
  EXPECT_EQ(h().PrefString(std::string(SavedKeys::PolicyPopupApear)), "true");
  WaitForAds();
  EXPECT_FALSE(net().views.banner->activeInHierarchy()) << "no banner over the first-run screens";
  // The ads are already running at this point, so what holds the banner back is that no level has
  // started.
  PlayUntilGameplay();
  h().Step(2);
  EXPECT_TRUE(net().views.banner->activeInHierarchy()) << "the bottom banner once the first level started";
}

TEST_F(AdsSceneTest, TheFacadeAndAnInterstitialAskedForAtRetryOutliveTheReload) {
  Boot(true);
  dt::PlayerPrefs::SetInt(SavedKeys::LevelProgress, 5);  // past the first wins, which see no interstitial
  WaitForAds();
  // The pointer and the load count are taken before Retry. Together they show that the scene was
  // loaded exactly once more and that the facade is still the same object.
  AdsHandler* facade = AdsHandler::Instance;
  int loads = h().world().sceneLoadCount();
  gm().Retry();
  h().Step(2);
  ASSERT_EQ(h().world().sceneLoadCount(), loads + 1);
  EXPECT_EQ(AdsHandler::Instance, facade);
  EXPECT_EQ(h().world().FindObjectsOfType<AdsHandler>().size(), 1u) << "the new scene's copy removed itself";
  ASSERT_TRUE(net().IsShowingFullscreen());
  EXPECT_EQ(net().showingFormat(), house_ads::AdFormat::Interstitial);
  // Active in the hierarchy, not just by its own flag: the ad's view has to survive the reload
  // together with its parents.
  EXPECT_TRUE(net().views.fullScreen->activeInHierarchy());

  // The close button comes after a few real seconds, and a tap on it ends the ad.
  EXPECT_FALSE(net().views.closeButton->activeInHierarchy());
  ASSERT_TRUE(h().StepUntil([&] { return net().views.closeButton->activeInHierarchy(); }, net().closeSeconds + 0.2));
  h().Tap(*net().views.closeButton);
  EXPECT_FALSE(net().IsShowingFullscreen());
  EXPECT_FALSE(net().views.fullScreen->activeInHierarchy());
}

TEST_F(AdsSceneTest, FreeCoinsArePaidAfterTheRewardedAdIsWatchedToTheEnd) {
  Boot(true);
  WaitForAds();
  int coins = h().PrefInt(std::string(SavedKeys::Coin));
  CoinSystem::instance->rewardcoin();  // the home screen's free-coins control
  ASSERT_TRUE(net().IsShowingFullscreen());
  EXPECT_EQ(net().showingFormat(), house_ads::AdFormat::Rewarded);
  h().StepSeconds(net().rewardSeconds + 0.5);
  // Checked before the ad is closed, so the coins are paid when the reward is granted and not on
  // closing. Reading the saved value shows that they were stored too.
  EXPECT_EQ(h().PrefInt(std::string(SavedKeys::Coin)), coins + CoinSystem::instance->rewardCoinAmount);
  h().Tap(*net().views.closeButton);
  EXPECT_FALSE(net().IsShowingFullscreen());
}

TEST_F(AdsSceneTest, AnOrderThatNeedsAnAdStartsTheLevelOnceTheAdPaysOut) {
  Boot(true);
  dt::PlayerPrefs::SetInt(SavedKeys::LevelProgress, 10);  // VIP orders are on offer
  WaitForAds();
  OrderMassageHandler& board = *OrderMassageHandler::instance;
  OrderButton* vip = nullptr;
  // A board need not hold an order with an ad button, so it is refreshed until one turns up, for
  // at most 100 rounds.
  for (int round = 0; round < 100 && !vip; ++round) {
    for (auto& go : board.instantiatedOrder)
      if (auto* card = go ? go->GetComponent<OrderButton>() : nullptr; card && card->rewardedAcceptBtn &&
                                                                         card->rewardedAcceptBtn->activeSelf())
        vip = card;
    // The comma keeps both calls under the if. Once a card is found the board is left alone, as
    // another refresh could replace the card that vip points to.
    if (!vip) board.RefreshButton(), h().Step();
  }
  ASSERT_TRUE(vip);
  vip->Action();  // the card's watch-an-ad control
  ASSERT_TRUE(net().IsShowingFullscreen());
  EXPECT_EQ(gm().gameStatus, GameStaus::None) << "nothing starts before the reward";
  // The close button alone would be too early a sign, because it appears after closeSeconds and
  // the reward may still be due. The test waits for the label to read CLOSE before it taps.
  ASSERT_TRUE(h().StepUntil([&] { return net().views.closeLabel->text == "CLOSE"; }, net().rewardSeconds + 0.5));
  h().Tap(*net().views.closeButton);
  // The level does not have to start on the frame of the tap; it gets up to two seconds.
  ASSERT_TRUE(h().StepUntil([&] { return gm().gameStatus == GameStaus::Gameplay; }, 2));
}

TEST_F(AdsSceneTest, TheExitPanelCarriesTheMediumRectangle) {
  Boot(true);
  WaitForAds();
  // The same call opens the panel and, made again, closes it. No frame runs in between, so the
  // rectangle must follow the panel at once both ways.
  gm().ExitContoller(0);
  ASSERT_TRUE(gm().exitPanel->activeInHierarchy());
  EXPECT_TRUE(net().views.mrec->activeInHierarchy());
  gm().ExitContoller(0);
  EXPECT_FALSE(gm().exitPanel->activeInHierarchy());
  EXPECT_FALSE(net().views.mrec->activeInHierarchy());
}
}  // namespace
