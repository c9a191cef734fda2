// Interstitial pacing: the rules on their own clock, and the facade following the shipped settings
// through a first day of play.
#include "ads_fixture.h"
#include "engine/core/Time.h"
#include "game/ads/AdPacing.h"
#include "game/content/ContentLoader.h"

namespace {
AdPacingRules ShippedRules() {
  auto settings = dt::content::LoadSettings(dt::content::ContentDir() / "settings.json");
  EXPECT_TRUE(settings.ok()) << settings.error;
  const auto& a = settings->ads;
  return {a.firstInterstitialAfterWins, a.interstitialGapSeconds, a.quietAfterRewardedSeconds,
          a.bannerAfterFirstLevelStart};
}
}  // namespace

TEST(AdPacing, InterstitialsWaitForWinsTheGapAndTheQuietAfterARewardOrGift) {
  AdPacing p;
  p.rules = {3, 90, 60, false};
  struct Step {
    const char* what;
    float advance;
    enum { Ask, Interstitial, Reward } kind;
    int wins;
    bool allowed;
  } steps[] = {
      {"a new player", 0, Step::Ask, 0, false},
      {"two levels won", 200, Step::Ask, 2, false},
      {"the third won", 0, Step::Ask, 3, true},
      {"shown", 0, Step::Interstitial, 3, true},
      {"89 s later", 89, Step::Ask, 4, false},
      {"90 s later", 1, Step::Ask, 4, true},
      {"a rewarded ad", 0, Step::Reward, 4, true},
      {"59 s after it", 59, Step::Ask, 4, false},
      {"60 s after it", 1, Step::Ask, 4, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    p.Advance(s.advance);
    if (s.kind == Step::Interstitial) p.NoteInterstitial();
    else if (s.kind == Step::Reward) p.NoteRewardedOrGift();
    else EXPECT_EQ(p.InterstitialAllowed(s.wins), s.allowed);
  }
  p.Advance(-5);  // a clock that would run backwards keeps its time
  EXPECT_DOUBLE_EQ(p.playSeconds(), 350);
}

TEST(AdPacing, DefaultsPaceNothing) {
  AdPacing p;
  p.NoteInterstitial();
  p.NoteRewardedOrGift();
  EXPECT_TRUE(p.InterstitialAllowed(0));
}

// The flow asks for an interstitial on the way from each win to the next level (and when a revive
// is declined). A first day of three wins, 35 s of play apart, with a declined revive on the way.
TEST_F(AdsTest, AFirstDayWithTheShippedSettingsShowsOneInterstitialAfterTheThirdWin) {
  BootReady();
  facade().pacing.rules = ShippedRules();
  int shown = 0, calledBack = 0;
  auto ask = [&](int levelProgress) {
    dt::PlayerPrefs::SetInt("LevelProgress", levelProgress);
    int before = calledBack;
    facade().ShowInterAds([&] { ++calledBack; });
    if (net().IsShowingFullscreen()) {
      ++shown;
      WatchAndClose(net().closeSeconds);
      h().Step(6);
    }
    EXPECT_EQ(calledBack, before + 1) << "the flow always goes on, at once when paced out";
  };
  for (int level = 1; level <= 3; ++level) {
    h().StepSeconds(35);
    if (level == 2) ask(level);  // a crash, the revive declined
    ask(level + 1);              // won: on to the next level
  }
  EXPECT_EQ(shown, 1);

  // A rewarded ad the player chose keeps the next interstitial away, whatever the gap.
  h().StepSeconds(100);
  facade().ShowRewardedAds([] {});
  ASSERT_TRUE(net().IsShowingFullscreen());
  WatchAndClose(net().closeSeconds);
  h().StepSeconds(net().loadSeconds + 1);
  ask(5);
  EXPECT_EQ(shown, 1) << "right after a rewarded ad";
  h().StepSeconds(60);
  ask(5);
  EXPECT_EQ(shown, 2);
}

TEST_F(AdsTest, PausedTimeIsNoPlayForTheGap) {
  BootReady();
  facade().pacing.rules = {0, 90, 0, false};
  facade().ShowInterAds();
  ASSERT_TRUE(net().IsShowingFullscreen());
  WatchAndClose(net().closeSeconds);
  dt::Time::SetTimeScale(0);
  h().StepSeconds(120);
  dt::Time::SetTimeScale(1);
  h().StepSeconds(net().loadSeconds + 0.5);
  facade().ShowInterAds();
  EXPECT_FALSE(net().IsShowingFullscreen()) << "two minutes on a paused screen";
  h().StepSeconds(90);
  facade().ShowInterAds();
  EXPECT_TRUE(net().IsShowingFullscreen());
}

TEST_F(AdsTest, TheBannerWaitsForTheFirstLevelWhenTheSettingsSaySo) {
  bool started = false;
  Boot();
  facade().pacing.rules.bannerAfterFirstLevelStart = true;
  facade().levelStarted = [&] { return started; };
  h().StepSeconds(10);
  EXPECT_FALSE(AdsHandler::banner1ShownGms) << "loaded, but no level started yet";
  started = true;
  h().Step(2);
  EXPECT_TRUE(AdsHandler::banner1ShownGms);
}
