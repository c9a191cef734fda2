// The ad facade: start-up through consent, rewarded and interstitial callbacks, app-open on resume,
// the connection watch and the medium rectangle of panels.
#include "ads_fixture.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"

using dt::NetworkReachability;

// Uses Boot and not BootReady, because BootReady asserts that the network initialises and here the
// missing acceptance has to hold that back.
TEST_F(AdsTest, AFirstStartWithoutAConsentFormWaitsForThePrivacyPopup) {
  AdsSetup setup;
  setup.policyAccepted = false;
  Boot(setup);
  h().StepSeconds(3);
  EXPECT_TRUE(facade().privacyPolicy->activeSelf());
  EXPECT_EQ(net().Count("initialize"), 0) << "nothing reaches the ad network before the policy is accepted";
  EXPECT_FALSE(facade().adsConfigs[0]->activeSelf());
  int calls = 0;
  facade().ShowInterAds([&] { ++calls; });
  EXPECT_EQ(calls, 0) << "before start-up an interstitial request does not even run its callback";

  facade().BtnEvent_AcceptPrivacyPolicy();
  EXPECT_FALSE(facade().privacyPolicy->activeSelf());
  // Accepting also saves the answer under the key that Boot writes for a player who accepted
  // earlier.
  EXPECT_EQ(h().PrefString("PolicyPopupApear"), "true");
  ASSERT_TRUE(h().StepUntil([] { return ApplovinMaxConfigs::SdkInitialized; }, 3));
  EXPECT_TRUE(facade().adsConfigs[0]->activeSelf());
  EXPECT_EQ(net().Count("initialize"), 1);
}

TEST_F(AdsTest, StartUpSkipsThePopupWhenItIsNotNeeded) {
  struct Case {
    const char* what;
    bool accepted, consentForm;
  } cases[] = {{"accepted in an earlier run", true, false}, {"the country has its own consent form", false, true}};
  // Boot writes PolicyPopupApear itself only in the first case. In the second the consent form
  // takes the popup's place, and the key is still expected to read "true" afterwards.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AdsSetup setup;
    setup.policyAccepted = c.accepted;
    setup.consentForm = c.consentForm;
    Boot(setup);
    ASSERT_TRUE(h().StepUntil([] { return ApplovinMaxConfigs::SdkInitialized; }, 3));
    EXPECT_FALSE(facade().privacyPolicy->activeSelf());
    EXPECT_EQ(h().PrefString("PolicyPopupApear"), "true");
  }
}

// The two conditions are lifted one at a time: first neither holds, then consent is given while
// offline, then the connection returns. Only after the last step may the network initialise.
TEST_F(AdsTest, StartUpWaitsForTheNetworkAndForConsent) {
  AdsSetup setup;
  setup.hasSetConsent = false;
  Boot(setup);
  h().platform().reachability = NetworkReachability::NotReachable;
  h().StepSeconds(2);
  facade().hasSetConsent = true;
  h().StepSeconds(2);
  EXPECT_EQ(net().Count("initialize"), 0) << "offline";
  h().platform().reachability = NetworkReachability::ReachableViaCarrierDataNetwork;
  EXPECT_TRUE(h().StepUntil([] { return ApplovinMaxConfigs::SdkInitialized; }, 3));
}

TEST_F(AdsTest, ARewardNeedsTheAdWatchedToTheEndAndGoesToTheLatestRequestOnce) {
  BootReady();
  int first = 0, second = 0;
  facade().ShowRewardedAds([&] { ++first; });
  ASSERT_TRUE(net().IsShowingFullscreen());
  facade().ShowRewardedAds([&] { ++second; });  // the second request replaces the pending callback

  // Half a second short of the reward. The sum covers both callbacks, so either one running early
  // fails the check.
  h().StepSeconds(net().rewardSeconds - 0.5);
  EXPECT_EQ(first + second, 0) << "not watched to the end yet";
  // StepUntil stops on the frame that grants the reward, which counts as frame one. Three more
  // steps make four and nothing may have run; the next step is the fifth and pays out.
  ASSERT_TRUE(h().StepUntil([&] { return net().RewardGranted(); }, 1));
  h().Step(3);
  EXPECT_EQ(second, 0) << "the reward waits for the end of five frames, the granting one included";
  h().Step();
  EXPECT_EQ(second, 1);
  EXPECT_EQ(first, 0);

  // Raises the network's event by hand after the payout. Eight frames are more than the five-frame
  // wait, so a second payout would show up by then.
  net().rewarded.OnAdReceivedRewardEvent.Invoke("rw-a", {});  // a network that reports twice
  h().Step(8);
  EXPECT_EQ(second, 1);
  net().CloseFullscreen();
  EXPECT_FALSE(net().views.fullScreen->activeSelf());
}

TEST_F(AdsTest, SkippingARewardedAdGrantsNothing) {
  BootReady();
  int rewards = 0;
  facade().ShowRewardedAds([&] { ++rewards; });
  h().StepSeconds(1);
  // Closing this early has to be ignored by the network itself, as the test calls it directly and
  // not through the button.
  net().CloseFullscreen();
  EXPECT_TRUE(net().IsShowingFullscreen()) << "no close button in the first seconds";
  WatchAndClose(net().closeSeconds);
  // Guards the premise of the test: an ad can be closed before its reward is due only while
  // closeSeconds is the shorter of the two.
  ASSERT_LT(net().closeSeconds, net().rewardSeconds);
  // Runs on for a whole reward period after the close, so a countdown that outlived the ad would
  // be caught.
  h().StepSeconds(net().rewardSeconds);
  EXPECT_EQ(rewards, 0);
  EXPECT_TRUE(h().StepUntil([&] { return net().IsRewardedAdReady("rw-a"); }, 3)) << "a closed ad is replaced";
}

TEST_F(AdsTest, RewardedRequestsWithoutAnAdAreDroppedSilently) {
  // Both rewarded units of the default setup fail each load, so neither can fill in for the other.
  // This has to come before BootReady, which already runs the first loads.
  FailLoads("rw-a");
  FailLoads("rw-b");
  BootReady();
  int rewards = 0;
  facade().ShowRewardedAds([&] { ++rewards; });
  h().StepSeconds(10);
  EXPECT_FALSE(net().IsShowingFullscreen());
  EXPECT_EQ(rewards, 0);
}

TEST_F(AdsTest, InterstitialCallbackRunsAfterTheAdClosesOrAtOnceWithoutOne) {
  BootReady();
  int after = 0;
  facade().ShowInterAds([&] { ++after; });
  ASSERT_TRUE(net().IsShowingFullscreen());
  EXPECT_EQ(after, 0);
  WatchAndClose(net().closeSeconds);
  // The callback may come some frames after the close, so the test leaves six frames before it
  // counts.
  h().Step(6);
  EXPECT_EQ(after, 1);

  // The shown ad is used up; until its replacement loads the game goes on at once.
  facade().ShowInterAds([&] { ++after; });
  // No frame runs between the request and this check, so the callback must have run inside
  // ShowInterAds.
  EXPECT_EQ(after, 2);
  EXPECT_FALSE(net().IsShowingFullscreen());
}

TEST_F(AdsTest, AppOpenOnResumeNeedsTenSecondsOfGameTimeSinceTheLastAd) {
  BootReady();
  facade().ShowInterAds();
  WatchAndClose(net().closeSeconds);  // 3 s after the ad started
  h().StepSeconds(2);
  // Pausing and unpausing the application stands for going to the background and coming back; the
  // return is what may open an ad.
  dt::Application::SetPaused(true);
  dt::Application::SetPaused(false);
  EXPECT_FALSE(net().IsShowingFullscreen()) << "5 s after the interstitial";

  // A frozen game (win screen, pause) does not open the gate by waiting.
  dt::Time::SetTimeScale(0);
  // These ten seconds are real ones. At time scale 0 game time stands still, so the count stays at
  // 5 s.
  h().StepSeconds(10);
  dt::Application::SetPaused(true);
  dt::Application::SetPaused(false);
  EXPECT_FALSE(net().IsShowingFullscreen());

  dt::Time::SetTimeScale(1);
  // Game time since the interstitial is now 3 + 2 + 6 = 11 s, past the limit of ten; the frozen
  // ten seconds add nothing.
  h().StepSeconds(6);
  dt::Application::SetPaused(true);
  EXPECT_FALSE(net().IsShowingFullscreen()) << "nothing on going to the background";
  dt::Application::SetPaused(false);
  ASSERT_TRUE(net().IsShowingFullscreen());
  EXPECT_EQ(net().showingFormat(), house_ads::AdFormat::AppOpen);
}

TEST_F(AdsTest, LosingTheConnectionStopsTheGameBehindThePanelUntilItReturns) {
  BootReady();
  h().platform().reachability = NetworkReachability::NotReachable;
  h().Step(2);
  EXPECT_TRUE(facade().noInternet->activeSelf());
  EXPECT_EQ(dt::Time::timeScale(), 0);
  h().platform().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  h().Step(2);
  EXPECT_FALSE(facade().noInternet->activeSelf());
  EXPECT_EQ(dt::Time::timeScale(), 1);

  // Closed by the player: the game goes on at once, and the watch still sees the connection return.
  h().platform().reachability = NetworkReachability::NotReachable;
  h().Step(2);
  // Closed while still offline. The panel must stay away and the time scale must be restored
  // without waiting for the connection.
  facade().CloseNoInternet();
  EXPECT_FALSE(facade().noInternet->activeSelf());
  EXPECT_EQ(dt::Time::timeScale(), 1);
  // After the close, the time scale belongs to the game again. If the returning connection wrote 1
  // here, it would unpause a game the player had paused.
  dt::Time::SetTimeScale(0);  // e.g. the player pauses meanwhile
  h().platform().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
  h().Step(2);
  EXPECT_EQ(dt::Time::timeScale(), 0) << "the connection coming back does not unpause";
  // And the next loss is seen again.
  h().platform().reachability = NetworkReachability::NotReachable;
  h().Step(2);
  EXPECT_TRUE(facade().noInternet->activeSelf());
}

// Lost under a frozen screen (the pause panel, the win screen): the game stays frozen after the
// panel, whether the connection returns or the player closes it.
TEST_F(AdsTest, TheConnectionPanelGivesBackAFrozenGameFrozen) {
  // Each pass boots a new engine through BootReady, so the frozen time scale and the panel of the
  // first pass do not carry over.
  for (bool closedByHand : {false, true}) {
    SCOPED_TRACE(closedByHand ? "closed by hand" : "connection back");
    BootReady();
    // Frozen before the connection drops, so the facade has to give back the 0 it found and not a
    // fixed 1.
    dt::Time::SetTimeScale(0);
    h().platform().reachability = NetworkReachability::NotReachable;
    h().Step(2);
    ASSERT_TRUE(facade().noInternet->activeSelf());
    if (closedByHand) facade().CloseNoInternet();
    // The connection also returns in the pass closed by hand, so neither the close nor the later
    // return may unfreeze the game.
    h().platform().reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    h().Step(2);
    EXPECT_FALSE(facade().noInternet->activeSelf());
    EXPECT_EQ(dt::Time::timeScale(), 0);
  }
}

TEST_F(AdsTest, PanelsWithTheRectangleComponentShowItWhileTheyShow) {
  BootReady();
  dt::GameObject* panel = h().world().CreateGameObject("Panel");
  // Hidden before the component is added, so the panel's first showing is the SetActive(true)
  // below.
  panel->SetActive(false);
  panel->AddComponent<ShowHIdeMrex>();
  h().Step();
  panel->SetActive(true);
  // Checked with no frame in between: the flag and the view must both change within the SetActive
  // call, and again on hiding.
  EXPECT_TRUE(AdsHandler::bannerMrecShownGms);
  EXPECT_TRUE(net().views.mrec->activeSelf());
  panel->SetActive(false);
  EXPECT_FALSE(net().views.mrec->activeSelf());
  EXPECT_FALSE(AdsHandler::bannerMrecShownGms);
}

TEST_F(AdsTest, AnAdAskedForWhileAnotherShowsFailsToDisplayAndItsCallbackStaysPending) {
  BootReady();
  facade().ShowRewardedAds([] {});
  int after = 0;
  // The network can show one fullscreen ad at a time, so this display fails and the rewarded ad
  // stays on screen.
  facade().ShowInterAds([&] { ++after; });  // e.g. the revive offer ran out while the ad plays
  EXPECT_EQ(net().showingFormat(), house_ads::AdFormat::Rewarded);
  WatchAndClose(net().rewardSeconds);
  // Closing the rewarded ad must not be taken for the close of the interstitial, so its callback
  // is still waiting after ten frames.
  h().Step(10);
  EXPECT_EQ(after, 0);
  EXPECT_TRUE(net().IsInterstitialReady("in-a")) << "the failed display did not use the ad up";
  // Both requests raise the same counter. If the stale callback ran along with the new one, the
  // count would end at 2 and not 1.
  facade().ShowInterAds([&] { ++after; });
  WatchAndClose(net().closeSeconds);
  h().Step(6);
  EXPECT_EQ(after, 1) << "a new request replaces the stale callback and runs once";
}
