#pragma once
// The only code that talks to the ad network: starts it with the SDK key, sets up the five ad kinds,
// keeps them loaded (a failed load is retried after 2, 4, 8 ... 64 seconds of game time), answers
// the facade's readiness questions, shows ads, hands reward and close events to the facade and
// reports every paid impression to the analytics sink. It lives on one of the facade's ad set-up
// objects, hidden until consent, so it starts when the facade shows them.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "game/ads/HouseAdNetwork.h"

class ApplovinMaxConfigs : public dt::Component {
 public:
  static inline dt::SceneInstance<ApplovinMaxConfigs> Instance;

  // Configured identifiers (scene), in order of preference for the lists.
  std::vector<std::string> interstitialAdUnitIdA, rewardedAdUnitIdA;
  std::string BannerAdUnitIdA, BannerAdUnitIdA2, AppOpenAdUnitIdA, mrecAdUnitIdA;
  std::string MaxSdkKey;  // assigned from sdkKeySetting at start
  // Working identifiers: empty until start copies the configured ones.
  std::vector<std::string> interstitialAdUnitId, rewardedAdUnitId;
  std::string BannerAdUnitId, BannerAdUnitId2, AppOpenAdUnitId, mrecAdUnitId;
  int interstitialRetryAttempt = 0, mRecRetryAttempt = 0, appOpenRetryAttempt = 0, rewardedRetryAttempt = 0;
  static inline bool isRewardedReady = false;
  static inline bool SdkInitialized = false;
  bool mrecLoaded = false;
  std::string currentRewardedPlacement;
  bool bannerLoaded = false;
  bool banner1Loaded = false;  // the second banner
  dt::Color color{0, 0, 0, 0};

  std::string sdkKeySetting;  // the settings' SDK key (scene)

  void Awake() override;
  void Start() override;
  // The statics belong to the wrapper's life, which is the app's: they end with it.
  void OnDestroy() override;

  bool IsRewardedAvailable() const;
  // The others' readiness: no game code asks yet; kept beside the rewarded and app-open ones the facade asks.
  bool IsInterstitialAvailable() const;
  bool IsAppopenAdAvailable() const;
  bool IsBannerAvailable() const { return bannerLoaded; }
  bool IsBanner1Available() const { return banner1Loaded; }
  bool IsMrecAdAvailable() const { return mrecLoaded; }

  // Position of the first ready unit, or -1; units that are not ready are asked to load again.
  int CanShowRewardedAd();
  int CanShowInterstitialAd();
  // Ready now; starts a load when not.
  bool CanShowAppOpenAd();
  void ShowRewardedAd(int id);
  void ShowInterstitialAd(int id);
  void ShowAppOpenAd();
  void ShowBanner1Ad();  // only once the bottom banner has loaded
  void HideBanner1Ad();
  void HideBanner2Ad();
  void ShowBannerMrec(house_ads::AdViewPosition pos);  // only while the facade wants the rectangle
  void HideBannerMrecAd();

  void LoadRewardedAd();
  void LoadInterstitial();
  void LoadAppopenAd();
  void LoadMRecAd();
  // The second banner's own set-up; no flow of the game starts it.
  void InitializeBanner2Ads();

  // Seconds of game time before the retry after `attempt` consecutive failures.
  static float RetryDelay(int attempt);

 private:
  struct UnitPool;  // what tells the rewarded units from the interstitial ones
  static const UnitPool kRewarded, kInterstitial;
  void InitializePool(const UnitPool& pool);
  void LoadPool(const UnitPool& pool);
  bool PoolAvailable(const UnitPool& pool) const;
  int FirstReady(const UnitPool& pool);
  void ShowFromPool(const UnitPool& pool, int id);

  void OnSdkInitialized();
  void InitializeRewardedAds();
  void InitializeInterstitialAds();
  void InitializeBannerAds();
  void InitializeMRecAds();
  void InitializeAppOpenAds();
  // Both banners: created at `position` in `color`, adaptive, loading.
  void CreateAdaptiveBanner(house_ads::AdNetwork& sdk, const std::string& unit, house_ads::AdViewPosition position);
  // The banner's and the rectangle's events that only log (as `name`) or report their revenue.
  void AddViewHandlers(house_ads::AdEvents& e, const std::string& name, const char* revenueKind, bool withPrecision);
  void ScheduleRetry(int& attempt, void (ApplovinMaxConfigs::*load)());
  dt::Routine RetryAfter(float seconds, void (ApplovinMaxConfigs::*load)());
  void Report(const house_ads::AdInfo& info, const char* kind, bool withPrecision);
  house_ads::AdNetwork* Sdk() const;

  bool rewardedHandlers_ = false, interstitialHandlers_ = false, bannerHandlers_ = false, mrecHandlers_ = false,
       appOpenHandlers_ = false, banner2Handlers_ = false, initHandler_ = false;
};
