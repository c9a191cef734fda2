// The mediation wrapper over the house ad network: unit choice, retries, banners and revenue.
#include <vector>

#include "ads_fixture.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

using house_ads::AdFormat;

namespace {
// Real times at which the network was asked to load `unit` as `op`.
std::vector<double> LoadTimes(const house_ads::AdNetwork& net, const std::string& op, const std::string& unit) {
  // Entries keep the order of net.calls, so neighbours in the result are successive loads of one
  // unit. A gap between two of them covers the load itself as well as the wait before the retry.
  std::vector<double> times;
  for (auto& c : net.calls)
    if (c.op == op && c.unit == unit) times.push_back(c.realTime);
  return times;
}
}  // namespace

TEST_F(AdsTest, FirstReadyRewardedUnitIsChosenAndTheOthersAreLoadedAgain) {
  FailLoads("rw-a");
  BootReady();
  EXPECT_FALSE(net().IsRewardedAdReady("rw-a"));
  EXPECT_TRUE(net().IsRewardedAdReady("rw-b"));
  EXPECT_TRUE(wrapper().IsRewardedAvailable());

  // Start-up has already asked for rw-a, so the test measures the increase from here and not a
  // total. For rw-b a plain 1 is enough: its single load succeeded during BootReady.
  int loadsOfA = net().Count("load rewarded", "rw-a");
  EXPECT_EQ(wrapper().CanShowRewardedAd(), 1);
  EXPECT_EQ(net().Count("load rewarded", "rw-a"), loadsOfA + 1) << "the unit that is not ready is asked again";
  EXPECT_EQ(net().Count("load rewarded", "rw-b"), 1) << "a ready unit is not reloaded";

  // Once both hold an ad, the first configured unit wins.
  failures_.clear();
  // Stepping just past loadSeconds lets the reload that the earlier CanShowRewardedAd call
  // requested run to its end.
  h().StepSeconds(net().loadSeconds + 0.1);
  EXPECT_EQ(wrapper().CanShowRewardedAd(), 0);
}

TEST_F(AdsTest, NoReadyUnitGivesMinusOne) {
  FailLoads("rw-a");
  FailLoads("rw-b");
  FailLoads("in-a");
  BootReady();
  EXPECT_EQ(wrapper().CanShowRewardedAd(), -1);
  EXPECT_EQ(wrapper().CanShowInterstitialAd(), -1);
  EXPECT_FALSE(ApplovinMaxConfigs::isRewardedReady);
}

TEST_F(AdsTest, FailedLoadsRetryAfterGrowingDelaysOfGameTimeAndASuccessResetsThem) {
  dt::LogCapture log;
  FailLoads("in-a", 7);
  Boot();
  // The step is also the resolution of the measured times: a retry can come up to a step late,
  // which the 0.15 s tolerance below allows for.
  h().SetStep(0.1);
  ASSERT_TRUE(h().StepUntil([&] { return net().IsInterstitialReady("in-a"); }, 400));
  auto times = LoadTimes(net(), "load interstitial", "in-a");
  ASSERT_EQ(times.size(), 8u);
  // Eight loads are the first one plus seven retries. The wait doubles from 2 s and stops at 64 s,
  // so the seventh is 64 and not 128. Together they take 190 s plus eight loads, well inside the
  // 400 s limit.
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  for (size_t i = 0; i < 7; ++i)
    EXPECT_NEAR(times[i + 1] - times[i] - net().loadSeconds, expected[i], 0.15) << "retry " << i + 1;
  EXPECT_EQ(wrapper().interstitialRetryAttempt, 0);
  EXPECT_TRUE(log.Contains("Interstitial failed to load with error code: NoFill"));

  // Shown and closed, the unit loads again; one failure now waits 2 s again, and only in game time.
  facade().ShowInterAds();
  WatchAndClose(net().closeSeconds);
  FailLoads("in-a", 1);
  ASSERT_TRUE(h().StepUntil([&] { return wrapper().interstitialRetryAttempt == 1; }, 5));
  dt::Time::SetTimeScale(0);
  h().StepSeconds(5);
  // Counted after 5 s of stopped game time, longer than the 2 s delay. A retry that ran on real
  // time would already be in this number, and the later check for one more load would fail.
  size_t before = LoadTimes(net(), "load interstitial", "in-a").size();
  dt::Time::SetTimeScale(1);
  h().StepSeconds(2.2);
  times = LoadTimes(net(), "load interstitial", "in-a");
  EXPECT_EQ(times.size(), before + 1);
}

TEST_F(AdsTest, BannerShowsOnlyOnceLoadedAndAFailedBannerIsNotRetried) {
  FailLoads("banner", 1);
  dt::LogCapture log;
  BootReady();
  EXPECT_TRUE(log.Contains("Banner ad failed to load with error code: NoFill"));
  EXPECT_FALSE(wrapper().bannerLoaded);
  wrapper().ShowBanner1Ad();
  EXPECT_FALSE(net().views.banner->activeSelf());
  // 100 s is longer than the longest retry delay of 64 s, so a banner retry on the same schedule
  // would have shown up in the count.
  h().StepSeconds(100);
  EXPECT_EQ(net().Count("load banner", "banner"), 1);
  EXPECT_FALSE(net().views.banner->activeSelf()) << "the start-up routine still waits for the banner";
}

TEST_F(AdsTest, BannerAtStartShowsTheBottomBannerOnceItLoads) {
  BootReady();
  EXPECT_TRUE(wrapper().bannerLoaded);
  EXPECT_TRUE(AdsHandler::banner1ShownGms);
  EXPECT_TRUE(net().views.banner->activeSelf());
  facade().HideBanner1Ad();
  EXPECT_FALSE(net().views.banner->activeSelf());
}

TEST_F(AdsTest, EveryPaidImpressionIsReportedOnceAndOnlyTheRectangleWaitsForTheRegularSend) {
  BootReady();
  // Drops whatever start-up recorded, so the indexes below start at the interstitial.
  AdAnalytics::Reset();
  facade().ShowInterAds();
  WatchAndClose(net().closeSeconds);
  ASSERT_EQ(AdAnalytics::records().size(), 1u);
  const AdRevenueRecord& r = AdAnalytics::records()[0];
  EXPECT_EQ(r.adKind, "interstitial");
  EXPECT_EQ(r.currency, "USD");
  EXPECT_EQ(r.adUnit, "in-a");
  EXPECT_EQ(r.adNetwork, "HouseAds");
  EXPECT_GT(r.revenue, 0);
  EXPECT_TRUE(r.revenuePrecision.has_value());
  EXPECT_EQ(AdAnalytics::pending(), 0) << "sent at once";

  // The network pays the rectangle's impression when it is shown.
  net().rewarded.OnAdRevenuePaidEvent.Invoke("rw-a", house_ads::AdInfo{"rw-a", "HouseAds", "", 0.02, "exact"});
  // Both events carry the precision "exact", yet the mrec record is expected without one: the
  // wrapper leaves it out for this format. The final pending count of 1 is this record, as the
  // rewarded one has been sent.
  net().mrec.OnAdRevenuePaidEvent.Invoke("mrec", house_ads::AdInfo{"mrec", "HouseAds", "", 0.001, "exact"});
  ASSERT_EQ(AdAnalytics::records().size(), 3u);
  EXPECT_EQ(AdAnalytics::records()[1].adKind, "rewarded");
  EXPECT_EQ(AdAnalytics::records()[2].adKind, "mrec");
  EXPECT_FALSE(AdAnalytics::records()[2].revenuePrecision.has_value());
  EXPECT_EQ(AdAnalytics::pending(), 1);
}

TEST_F(AdsTest, AnSdkKeyThatIsNotEightySixLettersAndDigitsKeepsAdsOffAndIsNeverLoggedInFull) {
  // Breaks both halves of the rule: it is shorter than 86 characters and contains dashes.
  const std::string bad = "short-key-with-dashes-0123456789";
  dt::LogCapture log;
  AdsSetup setup;
  setup.key = bad;
  Boot(setup);
  h().StepSeconds(3);
  EXPECT_FALSE(ApplovinMaxConfigs::SdkInitialized);
  EXPECT_TRUE(log.ContainsSubstring("is not 86 letters and digits"));
  // Searches for the whole key, so a log line that quotes a shortened form still passes.
  for (auto& line : log.lines()) EXPECT_EQ(line.text.find(bad), std::string::npos) << line.text;

  // A valid key is not logged either.
  log.Clear();
  BootReady();
  for (auto& line : log.lines()) EXPECT_EQ(line.text.find(kTestKey), std::string::npos) << line.text;
  EXPECT_TRUE(ApplovinMaxConfigs::SdkInitialized);
}

TEST_F(AdsTest, MissingUnitIdentifiersAreLoggedLoadFailuresAndTheGameGoesOn) {
  dt::LogCapture log;
  AdsSetup setup;
  // Two shapes of a missing identifier: no rewarded units at all, and one interstitial unit whose
  // identifier is empty.
  setup.rewarded = {};
  setup.interstitial = {""};
  Boot(setup);
  ASSERT_TRUE(h().StepUntil([] { return ApplovinMaxConfigs::SdkInitialized; }, 5));
  h().StepSeconds(net().loadSeconds + 0.1);
  EXPECT_TRUE(log.Contains("Interstitial failed to load with error code: InvalidConfiguration"));
  EXPECT_EQ(wrapper().CanShowRewardedAd(), -1);
  int after = 0, rewards = 0;
  facade().ShowInterAds([&] { ++after; });
  facade().ShowRewardedAds([&] { ++rewards; });
  // The interstitial callback runs once although no ad was shown, so the game's flow is not held
  // up. The reward callback must stay at 0, even after the 10 s below.
  EXPECT_EQ(after, 1);
  h().StepSeconds(10);
  EXPECT_EQ(rewards, 0);
  EXPECT_FALSE(net().IsShowingFullscreen());
}
