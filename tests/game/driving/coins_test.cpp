// The coin balance straight from the saved state, its labels, the cash sound and animation, the
// rewarded bonuses; and the sound manager's mute and vibration rules.
#include "driving_fixture.h"
#include "engine/audio/AudioSource.h"
#include "game/economy/CoinSystem.h"

using namespace dt;

namespace {
// Looks the instance up on each call, so after a scene reload it yields the new scene's object. It
// needs a booted scene, because the pointer is not checked.
CoinSystem& coins() { return *CoinSystem::instance; }
// The odd default keeps a missing key apart from a stored zero.
int Balance() { return PlayerPrefs::GetInt(SavedKeys::Coin, -12345); }
}  // namespace

TEST_F(DrivingTest, AFirstStartStoresZeroCoinsAndEveryLabelShowsTheStoredBalance) {
  Boot();
  EXPECT_TRUE(PlayerPrefs::HasKey(SavedKeys::Coin));
  EXPECT_EQ(Balance(), 0);
  // The loops over the labels would pass without checking anything if the lists were empty, so
  // their sizes are asserted first.
  ASSERT_GE(coins().coinText.size(), 2u);
  ASSERT_GE(coins().totalEarningText.size(), 1u);
  for (auto& label : coins().coinText) EXPECT_EQ(label->text, "0");

  // The balance has no copy in memory: a change of the store shows at the next refresh.
  PlayerPrefs::SetInt(SavedKeys::Coin, 70);
  EXPECT_TRUE(coins().checkAmount(70)) << "an equal balance pays";
  EXPECT_FALSE(coins().checkAmount(71));
  // Takes 120 from 70, leaving -50. Unlike checkAmount, it does not compare the price with the
  // balance.
  coins().removeCoin(120);
  EXPECT_EQ(Balance(), -50) << "removing never refuses";
  for (auto& label : coins().coinText) EXPECT_EQ(label->text, "-50");
  EXPECT_EQ(heard().Count(sound().cashAudioClip), 1);
  EXPECT_FALSE(coins().cashAnimate->activeSelf()) << "no cash animation for a charge";
  // -50 + 1050 gives 1000, the smallest balance at which a thousands separator would show.
  coins().AddCoin(1050);
  EXPECT_EQ(Balance(), 1000);
  for (auto& label : coins().coinText) EXPECT_EQ(label->text, "1000") << "no grouping, no sign";
}

TEST_F(DrivingTest, AddingEvenNothingPlaysTheCashSoundAndASecondOfCashAnimationInRealTime) {
  Boot([] { PlayerPrefs::SetInt(SavedKeys::Coin, 5); });
  GameObject& cash = *coins().cashAnimate;
  ASSERT_FALSE(cash.activeSelf());
  // With game time frozen, only a timer on real time can hide the animation again.
  Time::SetTimeScale(0);
  coins().AddCoin(0);
  EXPECT_EQ(Balance(), 5);
  EXPECT_EQ(heard().Count(sound().cashAudioClip), 1);
  EXPECT_TRUE(cash.activeSelf());
  h().StepSeconds(0.5);
  // The first reward's second ends at 1.0 and this one's at 1.5. The checks fall at 0.95 (still
  // shown), 1.05 (hidden by the first) and 1.55 (still hidden after the second).
  coins().AddCoin(3);  // a second reward half way: the first to end hides the animation
  h().StepSeconds(0.45);
  EXPECT_TRUE(cash.activeSelf());
  h().StepSeconds(0.1);
  EXPECT_FALSE(cash.activeSelf());
  h().StepSeconds(0.5);
  EXPECT_FALSE(cash.activeSelf());
  EXPECT_EQ(Balance(), 8);
}

TEST_F(DrivingTest, TheEarningsBonusTriplesTheLevelsEarningsAndRestartsTheLevel) {
  Boot([] { PlayerPrefs::SetInt(SavedKeys::Coin, 500); });
  coins().totalEarningLevel = 120;
  int loads = h().world().sceneLoadCount();
  // 120 becomes 360, and the whole 360 is added to the stored 500, giving 860.
  coins().DoubleEarningSuccess();
  EXPECT_EQ(coins().totalEarningLevel, 360);
  for (auto& label : coins().totalEarningText) EXPECT_EQ(label->text, "360") << "shown before the restart";
  EXPECT_EQ(Balance(), 860);
  EXPECT_TRUE(Shown(gm().loadingPanel));
  // The reload takes effect in this frame. Until then the old scene's labels and loading panel can
  // still be read.
  h().Step();
  EXPECT_EQ(h().world().sceneLoadCount(), loads + 1) << "Retry loads the scene again";
  EXPECT_EQ(CoinSystem::instance->totalEarningLevel, 0) << "a new scene counts from zero";
  EXPECT_EQ(Balance(), 860);
}

TEST_F(DrivingTest, RewardedBonusesPayNothingWhileNoAdIsReady) {
  Boot([] { PlayerPrefs::SetInt(SavedKeys::Coin, 40); });
  coins().totalEarningLevel = 30;
  int loads = h().world().sceneLoadCount();
  coins().rewardcoin();
  coins().DoubleEarningReward();
  // Leaves time for a late payment or scene reload to show up before the checks.
  h().StepSeconds(1);
  EXPECT_EQ(Balance(), 40);
  EXPECT_EQ(coins().totalEarningLevel, 30);
  // Called directly, since no ad is there to grant the reward. Unlike AddCoin, this path leaves
  // the cash animation hidden.
  EXPECT_EQ(h().world().sceneLoadCount(), loads);
  // What the coin gift pays once an ad grants it.
  coins().yesRewarded();
  EXPECT_EQ(Balance(), 40 + coins().rewardCoinAmount);
  EXPECT_EQ(coins().coinText[0]->text, std::to_string(40 + coins().rewardCoinAmount));
  EXPECT_FALSE(coins().cashAnimate->activeSelf());
}

TEST_F(DrivingTest, MuteLeavesAnOddListenerVolumeAloneAndTheMusicVolumeIsSetAsked) {
  Boot();
  AudioListener::SetVolume(1);
  sound().MuteGame();
  EXPECT_EQ(AudioListener::volume(), 0.0f);
  EXPECT_EQ(gm().muteButton->sprite, gm().soundOffSprite);
  sound().MuteGame();
  EXPECT_EQ(AudioListener::volume(), 1.0f) << "twice is back where it started";
  EXPECT_EQ(gm().muteButton->sprite, gm().soundOnSprite);
  // The toggle acts on a volume of 0 or 1. Half matches neither, so both the volume and the
  // button's sprite stay as they were.
  AudioListener::SetVolume(0.5f);
  sound().MuteGame();
  EXPECT_EQ(AudioListener::volume(), 0.5f);
  EXPECT_EQ(gm().muteButton->sprite, gm().soundOnSprite);
  AudioListener::SetVolume(1);

  sound().BGM_Volume_Controller(0.03f);
  EXPECT_FLOAT_EQ(sound().bgmAudioSource->volume, 0.03f);
  sound().PlayButtonSound();
  sound().PlayRepairDoneSound();
  sound().PlayCollectSound();
  EXPECT_EQ(heard().Count(sound().buttonClip), 2) << "one at home, one asked";
  EXPECT_EQ(heard().Count(sound().repairDone), 1);
  EXPECT_EQ(heard().Count(sound().collect), 1);
}
