#include "game/ads/ApplovinMaxConfigs.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "game/ads/AdAnalytics.h"
#include "game/ads/AdsHandler.h"

using namespace dt;
using house_ads::AdEvents;
using house_ads::AdInfo;
using house_ads::AdNetwork;
using house_ads::AdViewPosition;
using house_ads::ErrorInfo;
using house_ads::Masked;

void ApplovinMaxConfigs::Awake() {
  if (!Instance) Instance = this;
}

void ApplovinMaxConfigs::OnDestroy() {
  if (Instance != this) return;
  Instance = nullptr;
  isRewardedReady = false;
  SdkInitialized = false;
}

AdNetwork* ApplovinMaxConfigs::Sdk() const {
  if (!AdNetwork::instance) Debug::LogError("Ads: no ad network to talk to");
  return AdNetwork::instance;
}

void ApplovinMaxConfigs::Start() {
  MaxSdkKey = sdkKeySetting;
  interstitialAdUnitId = interstitialAdUnitIdA;
  rewardedAdUnitId = rewardedAdUnitIdA;
  BannerAdUnitId = BannerAdUnitIdA;
  BannerAdUnitId2 = BannerAdUnitIdA2;
  AppOpenAdUnitId = AppOpenAdUnitIdA;
  mrecAdUnitId = mrecAdUnitIdA;
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  if (!initHandler_) {
    initHandler_ = true;
    Handle<ApplovinMaxConfigs> self(this);
    sdk->OnSdkInitializedEvent.Add([self] {
      if (self) self->OnSdkInitialized();
    });
  }
  Debug::Log("Ads: starting the ad network with key " + Masked(MaxSdkKey));
  sdk->SetSdkKey(MaxSdkKey);
  sdk->InitializeSdk();
}

void ApplovinMaxConfigs::OnSdkInitialized() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  AdsHandler* facade = AdsHandler::Instance;
  if (facade && facade->test) sdk->ShowMediationDebugger();
  InitializeRewardedAds();
  InitializeBannerAds();
  InitializeInterstitialAds();
  if (facade && facade->hasMrec) InitializeMRecAds();
  LoadAppopenAd();
  InitializeAppOpenAds();
  SdkInitialized = true;
  Debug::Log("Ads: the ad network is initialised");
}

float ApplovinMaxConfigs::RetryDelay(int attempt) {
  return float(1 << std::clamp(attempt, 0, 6));
}

// The wrapper's object survives scene loads, so the retry routine is never cut short by a load.
void ApplovinMaxConfigs::ScheduleRetry(int& attempt, void (ApplovinMaxConfigs::*load)()) {
  ++attempt;
  StartCoroutine(RetryAfter(RetryDelay(attempt), load));
}

Routine ApplovinMaxConfigs::RetryAfter(float seconds, void (ApplovinMaxConfigs::*load)()) {
  co_await WaitForSeconds(seconds);
  (this->*load)();
}

void ApplovinMaxConfigs::Report(const AdInfo& info, const char* kind, bool withPrecision) {
  AdRevenueRecord r;
  r.revenue = info.revenue;
  r.currency = "USD";
  r.adNetwork = info.networkName;
  r.placement = info.placement;
  r.adKind = kind;
  r.adUnit = info.adUnitIdentifier;
  if (withPrecision) r.revenuePrecision = info.revenuePrecision;
  AdAnalytics::ReportAdRevenue(r);
  if (withPrecision) AdAnalytics::SendBufferedEvents();
}

// ---- rewarded

void ApplovinMaxConfigs::InitializeRewardedAds() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  if (!rewardedHandlers_) {
    rewardedHandlers_ = true;
    Handle<ApplovinMaxConfigs> self(this);
    AdEvents& e = sdk->rewarded;
    e.OnAdLoadedEvent.Add([self](const std::string&, const AdInfo&) {
      if (!self) return;
      self->rewardedRetryAttempt = 0;
      isRewardedReady = true;
      Debug::Log("Rewarded ad loaded");
    });
    e.OnAdLoadFailedEvent.Add([self](const std::string&, const ErrorInfo& err) {
      if (!self) return;
      isRewardedReady = false;
      Debug::Log(std::string("Rewarded ad failed to load with error code: ") + house_ads::ToString(err.code));
      self->ScheduleRetry(self->rewardedRetryAttempt, &ApplovinMaxConfigs::LoadRewardedAd);
    });
    e.OnAdDisplayFailedEvent.Add([self](const std::string&, const ErrorInfo& err, const AdInfo&) {
      if (!self) return;
      Debug::Log(std::string("Rewarded ad failed to display: ") + house_ads::ToString(err.code));
      self->LoadRewardedAd();
    });
    e.OnAdDisplayedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("Rewarded ad displayed"); });
    e.OnAdClickedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("Rewarded ad clicked"); });
    e.OnAdHiddenEvent.Add([self](const std::string&, const AdInfo&) {
      if (self) self->LoadRewardedAd();
    });
    e.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdInfo& info) {
      if (self) self->Report(info, "rewarded", true);
    });
    e.OnAdReceivedRewardEvent.Add([](const std::string&, const AdInfo&) {
      Debug::Log("Rewarded ad granted its reward");
      if (AdsHandler::Instance) AdsHandler::Instance->RewardPlayer();
    });
  }
  LoadRewardedAd();
}

void ApplovinMaxConfigs::LoadRewardedAd() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  for (const std::string& unit : rewardedAdUnitId)
    if (!sdk->IsRewardedAdReady(unit)) sdk->LoadRewardedAd(unit);
}

bool ApplovinMaxConfigs::IsRewardedAvailable() const {
  AdNetwork* sdk = AdNetwork::instance;
  return sdk && std::any_of(rewardedAdUnitId.begin(), rewardedAdUnitId.end(),
                            [sdk](const std::string& u) { return sdk->IsRewardedAdReady(u); });
}

int ApplovinMaxConfigs::CanShowRewardedAd() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return -1;
  int found = -1;
  bool missing = false;
  for (size_t i = 0; i < rewardedAdUnitId.size(); ++i) {
    bool ready = sdk->IsRewardedAdReady(rewardedAdUnitId[i]);
    if (ready && found < 0) found = int(i);
    missing |= !ready;
  }
  if (missing) LoadRewardedAd();
  return found;
}

void ApplovinMaxConfigs::ShowRewardedAd(int id) {
  AdNetwork* sdk = Sdk();
  if (!sdk || id < 0 || size_t(id) >= rewardedAdUnitId.size()) {
    Debug::LogError("Ads: no rewarded unit at position " + std::to_string(id));
    return;
  }
  sdk->ShowRewardedAd(rewardedAdUnitId[size_t(id)]);
}

// ---- interstitial

void ApplovinMaxConfigs::InitializeInterstitialAds() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  if (!interstitialHandlers_) {
    interstitialHandlers_ = true;
    Handle<ApplovinMaxConfigs> self(this);
    AdEvents& e = sdk->interstitial;
    e.OnAdLoadedEvent.Add([self](const std::string&, const AdInfo&) {
      if (self) self->interstitialRetryAttempt = 0;
    });
    e.OnAdLoadFailedEvent.Add([self](const std::string&, const ErrorInfo& err) {
      if (!self) return;
      Debug::Log(std::string("Interstitial failed to load with error code: ") + house_ads::ToString(err.code));
      self->ScheduleRetry(self->interstitialRetryAttempt, &ApplovinMaxConfigs::LoadInterstitial);
    });
    e.OnAdDisplayFailedEvent.Add([self](const std::string&, const ErrorInfo& err, const AdInfo&) {
      if (!self) return;
      Debug::Log(std::string("Interstitial failed to display: ") + house_ads::ToString(err.code));
      self->LoadInterstitial();
    });
    e.OnAdDisplayedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("Interstitial displayed"); });
    e.OnAdClickedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("Interstitial clicked"); });
    e.OnAdHiddenEvent.Add([self](const std::string&, const AdInfo&) {
      if (AdsHandler::Instance) AdsHandler::Instance->RewardPlayerI();
      if (self) self->LoadInterstitial();
    });
    e.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdInfo& info) {
      if (self) self->Report(info, "interstitial", true);
    });
  }
  LoadInterstitial();
}

void ApplovinMaxConfigs::LoadInterstitial() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  for (const std::string& unit : interstitialAdUnitId)
    if (!sdk->IsInterstitialReady(unit)) sdk->LoadInterstitial(unit);
}

bool ApplovinMaxConfigs::IsInterstitialAvailable() const {
  AdNetwork* sdk = AdNetwork::instance;
  return sdk && std::any_of(interstitialAdUnitId.begin(), interstitialAdUnitId.end(),
                            [sdk](const std::string& u) { return sdk->IsInterstitialReady(u); });
}

int ApplovinMaxConfigs::CanShowInterstitialAd() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return -1;
  int found = -1;
  bool missing = false;
  for (size_t i = 0; i < interstitialAdUnitId.size(); ++i) {
    bool ready = sdk->IsInterstitialReady(interstitialAdUnitId[i]);
    if (ready && found < 0) found = int(i);
    missing |= !ready;
  }
  if (missing) LoadInterstitial();
  return found;
}

void ApplovinMaxConfigs::ShowInterstitialAd(int id) {
  AdNetwork* sdk = Sdk();
  if (!sdk || id < 0 || size_t(id) >= interstitialAdUnitId.size()) {
    Debug::LogError("Ads: no interstitial unit at position " + std::to_string(id));
    return;
  }
  sdk->ShowInterstitial(interstitialAdUnitId[size_t(id)]);
}

// ---- app-open

void ApplovinMaxConfigs::InitializeAppOpenAds() {
  AdNetwork* sdk = Sdk();
  if (!sdk || appOpenHandlers_) return;
  appOpenHandlers_ = true;
  Handle<ApplovinMaxConfigs> self(this);
  AdEvents& e = sdk->appOpen;
  e.OnAdHiddenEvent.Add([self](const std::string&, const AdInfo&) {
    if (self) self->LoadAppopenAd();
  });
  e.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdInfo& info) {
    if (self) self->Report(info, "other", true);
  });
  e.OnAdClickedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("appopen Ad clicked"); });
  e.OnAdLoadFailedEvent.Add([self](const std::string&, const ErrorInfo& err) {
    if (!self) return;
    Debug::Log(std::string("appopen Ad Load Failed with error code: ") + house_ads::ToString(err.code));
    self->ScheduleRetry(self->appOpenRetryAttempt, &ApplovinMaxConfigs::LoadAppopenAd);
  });
  e.OnAdLoadedEvent.Add([self](const std::string&, const AdInfo&) {
    if (self) self->appOpenRetryAttempt = 0;
  });
}

void ApplovinMaxConfigs::LoadAppopenAd() {
  if (AdNetwork* sdk = Sdk()) sdk->LoadAppOpenAd(AppOpenAdUnitId);
}

bool ApplovinMaxConfigs::IsAppopenAdAvailable() const {
  return AdNetwork::instance && AdNetwork::instance->IsAppOpenAdReady(AppOpenAdUnitId);
}

bool ApplovinMaxConfigs::CanShowAppOpenAd() {
  if (IsAppopenAdAvailable()) return true;
  LoadAppopenAd();
  return false;
}

void ApplovinMaxConfigs::ShowAppOpenAd() {
  if (AdNetwork* sdk = Sdk()) sdk->ShowAppOpenAd(AppOpenAdUnitId);
}

// ---- banners and the medium rectangle

void ApplovinMaxConfigs::InitializeBannerAds() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  sdk->CreateBanner(BannerAdUnitId, AdViewPosition::BottomCenter);
  sdk->SetBannerBackgroundColor(BannerAdUnitId, color);
  sdk->SetBannerExtraParameter(BannerAdUnitId, "adaptive_banner", "true");
  sdk->LoadBanner(BannerAdUnitId);
  if (bannerHandlers_) return;
  bannerHandlers_ = true;
  Handle<ApplovinMaxConfigs> self(this);
  AdEvents& e = sdk->banner;
  // One event set serves both banners; the unit tells them apart.
  e.OnAdLoadedEvent.Add([self](const std::string& unit, const AdInfo&) {
    if (!self) return;
    if (unit == self->BannerAdUnitId) self->bannerLoaded = true;
    if (unit == self->BannerAdUnitId2) self->banner1Loaded = true;
  });
  e.OnAdLoadFailedEvent.Add([self](const std::string& unit, const ErrorInfo& err) {
    if (!self) return;
    if (unit == self->BannerAdUnitId) self->bannerLoaded = false;
    if (unit == self->BannerAdUnitId2) self->banner1Loaded = false;
    Debug::Log(std::string("Banner ad failed to load with error code: ") + house_ads::ToString(err.code));
  });
  e.OnAdClickedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("Banner ad clicked"); });
  e.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdInfo& info) {
    if (self) self->Report(info, "banner", true);
  });
  e.OnAdExpandedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("Banner ad expanded"); });
  e.OnAdCollapsedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("Banner ad collapsed"); });
}

void ApplovinMaxConfigs::InitializeBanner2Ads() {
  AdNetwork* sdk = Sdk();
  if (!sdk || banner2Handlers_) return;
  banner2Handlers_ = true;
  sdk->CreateBanner(BannerAdUnitId2, AdViewPosition::TopCenter);
  sdk->SetBannerBackgroundColor(BannerAdUnitId2, color);
  sdk->SetBannerExtraParameter(BannerAdUnitId2, "adaptive_banner", "true");
  sdk->LoadBanner(BannerAdUnitId2);
}

void ApplovinMaxConfigs::ShowBanner1Ad() {
  if (!bannerLoaded) return;
  Debug::Log("banner 1");
  if (AdNetwork* sdk = Sdk()) sdk->ShowBanner(BannerAdUnitId);
}

void ApplovinMaxConfigs::HideBanner1Ad() {
  if (AdNetwork* sdk = Sdk()) sdk->HideBanner(BannerAdUnitId);
}

void ApplovinMaxConfigs::HideBanner2Ad() {
  if (AdNetwork* sdk = Sdk()) sdk->HideBanner(BannerAdUnitId2);
}

void ApplovinMaxConfigs::InitializeMRecAds() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  LoadMRecAd();
  sdk->CreateMRec(mrecAdUnitId, AdViewPosition::TopCenter);
  if (mrecHandlers_) return;
  mrecHandlers_ = true;
  Handle<ApplovinMaxConfigs> self(this);
  AdEvents& e = sdk->mrec;
  e.OnAdLoadedEvent.Add([self](const std::string&, const AdInfo&) {
    if (!self) return;
    self->mRecRetryAttempt = 0;
    self->mrecLoaded = true;
  });
  e.OnAdLoadFailedEvent.Add([self](const std::string&, const ErrorInfo& err) {
    if (!self) return;
    self->mrecLoaded = false;
    Debug::Log(std::string("MRec Ad Load Failed with error code: ") + house_ads::ToString(err.code));
    self->ScheduleRetry(self->mRecRetryAttempt, &ApplovinMaxConfigs::LoadMRecAd);
  });
  e.OnAdClickedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("MRec ad clicked"); });
  e.OnAdRevenuePaidEvent.Add([self](const std::string&, const AdInfo& info) {
    if (self) self->Report(info, "mrec", false);
  });
  e.OnAdExpandedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("MRec ad expanded"); });
  e.OnAdCollapsedEvent.Add([](const std::string&, const AdInfo&) { Debug::Log("MRec ad collapsed"); });
}

void ApplovinMaxConfigs::LoadMRecAd() {
  if (AdNetwork* sdk = Sdk()) sdk->LoadMRec(mrecAdUnitId);
}

void ApplovinMaxConfigs::ShowBannerMrec(AdViewPosition pos) {
  if (!AdsHandler::bannerMrecShownGms) return;
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  sdk->UpdateMRecPosition(mrecAdUnitId, pos);
  sdk->ShowMRec(mrecAdUnitId);
  sdk->StartMRecAutoRefresh(mrecAdUnitId);
}

void ApplovinMaxConfigs::HideBannerMrecAd() {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  sdk->HideMRec(mrecAdUnitId);
  sdk->StopMRecAutoRefresh(mrecAdUnitId);
}
