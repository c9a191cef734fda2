#pragma once
// The one place the game asks for ads. It outlives scene loads (a later scene's copy destroys
// itself), runs the start-up sequence (connection, analytics, consent, privacy policy) before the
// wrapper is switched on, shows the bottom banner once it has loaded, offers rewarded and
// interstitial ads with a callback, shows an app-open ad on resume, stops the game behind a
// no-internet panel while offline, and shows the medium rectangle for panels that ask for it.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "game/ads/AdPacing.h"

namespace dt {
class GameObject;
}

class AdsHandler : public dt::Component {
 public:
  static inline bool hasAppOpenAtLaunchExpired = false;
  static inline dt::SceneInstance<AdsHandler, dt::InstanceLifetime::App> Instance;
  std::function<void()> rewardedCallBack;  // the pending reward; a newer request replaces it
  std::function<void()> interCallback;     // what runs after the pending interstitial
  static inline bool banner1ShownGms = false, banner2ShownGms = false, bannerMrecShownGms = false;
  static inline std::string currentRewardedPlacement = "default";
  bool isConsetFormAvailableForCountry = false;  // scene: skip the privacy popup
  static inline bool isRewardedReady = false, isAppopenReady = false;
  dt::Handle<dt::GameObject> noInternet;
  dt::Handle<dt::GameObject> privacyPolicy;
  dt::Handle<dt::GameObject> testBtnToggle;
  bool test = false;  // scene: test mode opens the mediation debugger
  bool has2Banners = false;
  bool hasMrec = false;
  bool forceAdmob = false;
  float lastAdShownTime = 0;  // game time of the last full-screen ad
  bool hasSetConsent = false;  // scene: the start-up sequence waits for it
  std::vector<dt::Handle<dt::GameObject>> adsConfigs;  // hidden until consent; one carries the wrapper
  std::string privacyPolicyUrl;                        // setting
  AdPacing pacing;                                     // settings: when interstitials and the banner may show
  // What the pacing needs to know of the game, asked once a frame (unset: never). The scene sets
  // them, so the ads do not depend on the game's flow.
  std::function<bool()> levelStarted;  // the player has started a level (this run or before)
  std::function<bool()> giftOnShow;    // a gift is on screen

  // Creation: the first facade is kept for the app's life; any later one destroys itself.
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // `action` runs once, a few frames after the ad grants its reward; no ad ready or the ads not
  // started yet drops the request silently.
  void ShowRewardedAds(const std::function<void()>& action);
  // `action` runs after the interstitial closes, or at once when none is ready; not at all while the
  // ads have not started.
  void ShowInterAds(const std::function<void()>& action = {});
  void ShowAppOpen(bool forceAtStart);
  void ShowBanner1Ad();
  void HideBanner1Ad();
  void ShowMrecBanner();
  void HideMrecBannerAd();
  // Only records the wish, and only past level 1 of "LevelNo". Nothing calls or binds it yet: kept
  // for a scene control that a later screen may bind.
  void ShowBanner2Ad();
  void HideBanner2Ad();
  void RewardPlayer();
  void RewardPlayerI();
  dt::Routine Reward();
  dt::Routine RewardI();

  void Openprivacypolicy();
  void BtnEvent_AcceptPrivacyPolicy();
  // Closes the no-internet panel and gives back the time scale in force before it (a pause or a
  // frozen win screen stays frozen).
  void CloseNoInternet();
  void NativeRate();  // Nothing calls or binds it yet: kept for a scene control that a later screen may bind.
  void ForceInter() { ShowInterAds(); }
  // Hooks that do nothing (and the switch nothing reads): kept for debug controls that a later
  // screen may bind.
  void ForceReward() {}
  void ForceBanner() {}
  void ForceAppopen() {}
  void ForceMrec() {}
  void Activate() {}
  void ToggleForceAdmob(bool s) { forceAdmob = s; }

 private:
  dt::Routine StartUp();
  dt::Routine ConnectionWatch();
  dt::Routine BannerAtStart();
  dt::Routine NativeRateRoutine();
  bool SdkReady() const;
  float timeScaleBeforeOffline_ = 1;  // what the no-internet panel's freeze replaced
  bool offlineFreeze_ = false;        // the panel froze the game and has not given it back yet
  void FreezeForOffline();
  void ThawAfterOffline();
};

// On a panel: the medium rectangle shows while the panel shows.
class ShowHIdeMrex : public dt::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};
