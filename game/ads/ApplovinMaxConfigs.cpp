/*
 * Drives the ad network on the facade's behalf: a start-up chain first, then event handlers that
 * keep ads in stock. Start copies the configured identifiers, subscribes to the initialised event
 * and sends the key; that event runs OnSdkInitialized, which sets up the ad kinds and asks for
 * their first loads. From then on a finished load resets a retry count, a failed one schedules
 * another try, and closing a full-screen ad requests the next. Rewarded and interstitial ads share
 * the pool methods, steered by two static tables. Handlers hold a Handle to the wrapper and test
 * it, since the network can raise events after the wrapper is gone.
 */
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

void ApplovinMaxConfigs::Awake() { Instance.Claim(this); }

void ApplovinMaxConfigs::OnDestroy() {
  // A duplicate being destroyed must not clear the flags of the wrapper that holds the instance.
  if (!Instance.HeldBy(this)) return;
  isRewardedReady = false;
  SdkInitialized = false;
}

// Logs an error when there is no network, so it serves calls that need one. The const availability
// queries read AdNetwork::instance directly and can be asked repeatedly without filling the log.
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
  // The flag keeps the subscription single; a second one would run OnSdkInitialized twice for one
  // event.
  if (!initHandler_) {
    initHandler_ = true;
    Handle<ApplovinMaxConfigs> self(this);
    sdk->OnSdkInitializedEvent.Add([self] {
      if (self) self->OnSdkInitialized();
    });
  }
  Debug::Log("Ads: starting the ad network with key " + Masked(MaxSdkKey));
  // The key has to be in place before InitializeSdk, which checks it and refuses to start on an
  // invalid one.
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
  // The result of this load is raised from the network's Update, not from inside the call, so the
  // handlers added on the next line still receive it.
  LoadAppopenAd();
  InitializeAppOpenAds();
  // Set last, so code that sees the flag also finds the handlers subscribed and the first loads
  // requested.
  SdkInitialized = true;
  Debug::Log("Ads: the ad network is initialised");
}

// Doubles with each failure: attempt 1 gives 1 << 1 = 2 seconds, attempt 3 gives 8, attempt 6 and
// above 64. The clamp also keeps the shift in range, because the count itself goes on growing
// until a load succeeds.
float ApplovinMaxConfigs::RetryDelay(int attempt) {
  return float(1 << std::clamp(attempt, 0, 6));
}

// The wrapper's object survives scene loads, so the retry routine is never cut short by a load.
void ApplovinMaxConfigs::ScheduleRetry(int& attempt, void (ApplovinMaxConfigs::*load)()) {
  // Counted before the delay is worked out, so the first failure waits 2 seconds rather than 1.
  // `attempt` refers to the wrapper's own counter, which the loaded handler sets back to 0.
  ++attempt;
  StartCoroutine(RetryAfter(RetryDelay(attempt), load));
}

// The delay is passed by value, so resetting the counter during the wait does not change it. A
// success does not cancel a waiting retry either; a pool's late retry simply skips the units that
// are ready by then.
Routine ApplovinMaxConfigs::RetryAfter(float seconds, void (ApplovinMaxConfigs::*load)()) {
  co_await WaitForSeconds(seconds);
  (this->*load)();
}

// `withPrecision` does two things: it fills in the precision field and it flushes the analytics
// buffer straight away. The medium rectangle passes false, so its records wait in the buffer for a
// later send.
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

// ---- rewarded and interstitial: one pool type

// Rewarded and interstitial units work alike: a list in order of preference, one retry count, the
// same events. What differs is written here.
struct ApplovinMaxConfigs::UnitPool {
  const char* name;         // in the log
  const char* revenueKind;  // in the revenue report
  // Pointers to members rather than addresses, so a static table needs no wrapper to exist; the
  // pool methods bind them with `this->*`.
  std::vector<std::string> ApplovinMaxConfigs::*units;
  int ApplovinMaxConfigs::*retryAttempt;
  bool ApplovinMaxConfigs::*handlers;
  void (ApplovinMaxConfigs::*reload)();
  AdEvents AdNetwork::*events;
  // The four network entry points take the unit as an argument, which lets one loop serve a list
  // of any length.
  bool (AdNetwork::*ready)(const std::string&) const;
  void (AdNetwork::*load)(const std::string&);
  void (AdNetwork::*show)(const std::string&, const std::string&, const std::string&);
  bool* readyFlag;    // mirrors the last load's outcome, where the facade reads one
  bool rewards;       // its reward event reaches the facade
  bool reportsClose;  // its close reaches the facade
};

// The initialisers are positional: a field added to or moved within UnitPool must change in both
// tables. Here the reward event is forwarded and the close is not, so the facade pays out on the
// reward alone.
const ApplovinMaxConfigs::UnitPool ApplovinMaxConfigs::kRewarded{
    "Rewarded ad",
    "rewarded",
    &ApplovinMaxConfigs::rewardedAdUnitId,
    &ApplovinMaxConfigs::rewardedRetryAttempt,
    &ApplovinMaxConfigs::rewardedHandlers_,
    &ApplovinMaxConfigs::LoadRewardedAd,
    &AdNetwork::rewarded,
    &AdNetwork::IsRewardedAdReady,
    &AdNetwork::LoadRewardedAd,
    &AdNetwork::ShowRewardedAd,
    &ApplovinMaxConfigs::isRewardedReady,
    true,
    false};

// The reverse of the rewarded table: no ready flag to mirror, no reward event, and the close is
// what tells the facade to go on.
const ApplovinMaxConfigs::UnitPool ApplovinMaxConfigs::kInterstitial{
    "Interstitial",
    "interstitial",
    &ApplovinMaxConfigs::interstitialAdUnitId,
    &ApplovinMaxConfigs::interstitialRetryAttempt,
    &ApplovinMaxConfigs::interstitialHandlers_,
    &ApplovinMaxConfigs::LoadInterstitial,
    &AdNetwork::interstitial,
    &AdNetwork::IsInterstitialReady,
    &AdNetwork::LoadInterstitial,
    &AdNetwork::ShowInterstitial,
    nullptr,
    false,
    true};

void ApplovinMaxConfigs::InitializeRewardedAds() { InitializePool(kRewarded); }
void ApplovinMaxConfigs::InitializeInterstitialAds() { InitializePool(kInterstitial); }
// The tables point at this method and the next as their `reload`, which is how a handler or a
// delayed retry gets back to LoadPool with the right pool.
void ApplovinMaxConfigs::LoadRewardedAd() { LoadPool(kRewarded); }
void ApplovinMaxConfigs::LoadInterstitial() { LoadPool(kInterstitial); }
bool ApplovinMaxConfigs::IsRewardedAvailable() const { return PoolAvailable(kRewarded); }
bool ApplovinMaxConfigs::IsInterstitialAvailable() const { return PoolAvailable(kInterstitial); }
int ApplovinMaxConfigs::CanShowRewardedAd() { return FirstReady(kRewarded); }
int ApplovinMaxConfigs::CanShowInterstitialAd() { return FirstReady(kInterstitial); }
void ApplovinMaxConfigs::ShowRewardedAd(int id) { ShowFromPool(kRewarded, id); }
void ApplovinMaxConfigs::ShowInterstitialAd(int id) { ShowFromPool(kInterstitial, id); }

void ApplovinMaxConfigs::InitializePool(const UnitPool& pool) {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  // Subscribes once per wrapper and pool; a repeated call only asks for loads again. Doubled
  // handlers would pay a reward twice and report revenue twice.
  if (!(this->*pool.handlers)) {
    this->*pool.handlers = true;
    Handle<ApplovinMaxConfigs> self(this);
    const UnitPool* p = &pool;  // a static of this file
    const std::string name = pool.name;
    AdEvents& e = sdk->*pool.events;
    e.OnAdLoadedEvent.Add([self, p, name](const std::string&, const AdInfo&) {
      if (!self) return;
      // The count is shared by the whole pool, so one unit loading brings the delay back to its
      // start for the others too.
      self.Get()->*p->retryAttempt = 0;
      if (p->readyFlag) *p->readyFlag = true;
      Debug::Log(name + " loaded");
    });
    e.OnAdLoadFailedEvent.Add([self, p, name](const std::string&, const ErrorInfo& err) {
      if (!self) return;
      if (p->readyFlag) *p->readyFlag = false;
      Debug::Log(name + " failed to load with error code: " + house_ads::ToString(err.code));
      // The counter goes in by reference so that ScheduleRetry can raise it. Each failing unit
      // raises it: two units failing in turn wait 2 and then 4 seconds.
      self->ScheduleRetry(self.Get()->*p->retryAttempt, p->reload);
    });
    // Reloads at once, without the retry delay. If the display was refused because another ad was
    // showing, the unit is still loaded and LoadPool passes over it.
    e.OnAdDisplayFailedEvent.Add([self, p, name](const std::string&, const ErrorInfo& err, const AdInfo&) {
      if (!self) return;
      Debug::Log(name + " failed to display: " + house_ads::ToString(err.code));
      (self.Get()->*p->reload)();
    });
    e.OnAdDisplayedEvent.Add([name](const std::string&, const AdInfo&) { Debug::Log(name + " displayed"); });
    e.OnAdClickedEvent.Add([name](const std::string&, const AdInfo&) { Debug::Log(name + " clicked"); });
    e.OnAdHiddenEvent.Add([self, p](const std::string&, const AdInfo&) {
      // The facade hears of the close before the next load is requested. This call does not depend
      // on `self`, so the pending callback is reached even if the wrapper has gone.
      if (p->reportsClose && AdsHandler::Instance) AdsHandler::Instance->RewardPlayerI();
      if (self) (self.Get()->*p->reload)();
    });
    e.OnAdRevenuePaidEvent.Add([self, p](const std::string&, const AdInfo& info) {
      if (self) self->Report(info, p->revenueKind, true);
    });
    // Rewarded only. The network raises this while the ad is still on screen, so the facade learns
    // of the reward before the close.
    if (pool.rewards)
      e.OnAdReceivedRewardEvent.Add([name](const std::string&, const AdInfo&) {
        Debug::Log(name + " granted its reward");
        if (AdsHandler::Instance) AdsHandler::Instance->RewardPlayer();
      });
  }
  (this->*pool.reload)();
}

// Asks only for units that are not ready, which makes it fit for start-up, retries, closes and
// failed displays alike. An empty list does nothing.
void ApplovinMaxConfigs::LoadPool(const UnitPool& pool) {
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  for (const std::string& unit : this->*pool.units)
    if (!(sdk->*pool.ready)(unit)) (sdk->*pool.load)(unit);
}

// Asks without side effects: unlike FirstReady it starts no load and logs nothing, and a missing
// network counts as not available.
bool ApplovinMaxConfigs::PoolAvailable(const UnitPool& pool) const {
  AdNetwork* sdk = AdNetwork::instance;
  const std::vector<std::string>& units = this->*pool.units;
  return sdk && std::any_of(units.begin(), units.end(),
                            [sdk, &pool](const std::string& u) { return (sdk->*pool.ready)(u); });
}

// Picks the unit to show and restocks the pool in the same pass. With three units of which only
// the second is ready it returns 1 and requests loads for the first and third.
int ApplovinMaxConfigs::FirstReady(const UnitPool& pool) {
  AdNetwork* sdk = Sdk();
  if (!sdk) return -1;
  const std::vector<std::string>& units = this->*pool.units;
  int found = -1;
  bool missing = false;
  for (size_t i = 0; i < units.size(); ++i) {
    bool ready = (sdk->*pool.ready)(units[i]);
    // Keeps the earliest hit, since list order is preference order, but the loop runs on to learn
    // whether any unit is missing.
    if (ready && found < 0) found = int(i);
    missing |= !ready;
  }
  if (missing) (this->*pool.reload)();
  return found;
}

void ApplovinMaxConfigs::ShowFromPool(const UnitPool& pool, int id) {
  AdNetwork* sdk = Sdk();
  const std::vector<std::string>& units = this->*pool.units;
  // Refuses the -1 that FirstReady returns when nothing is ready. The sign is tested before the
  // cast, because a negative id would turn into a huge size_t.
  if (!sdk || id < 0 || size_t(id) >= units.size()) {
    Debug::LogError(std::string("Ads: no ") + pool.revenueKind + " unit at position " + std::to_string(id));
    return;
  }
  (sdk->*pool.show)(units[size_t(id)], {}, {});
}

// ---- app-open

void ApplovinMaxConfigs::InitializeAppOpenAds() {
  AdNetwork* sdk = Sdk();
  // One flag guards the whole set of handlers; the first load is requested separately by
  // OnSdkInitialized.
  if (!sdk || appOpenHandlers_) return;
  appOpenHandlers_ = true;
  Handle<ApplovinMaxConfigs> self(this);
  AdEvents& e = sdk->appOpen;
  // A shown ad is used up, so the next one is requested as soon as this one closes.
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
  // On a miss it starts a load and still answers false; the caller does not wait, and a later
  // question may succeed.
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
  // Stands before the guard, so a repeated call creates and loads the banner again without adding
  // handlers.
  CreateAdaptiveBanner(*sdk, BannerAdUnitId, AdViewPosition::BottomCenter);
  if (bannerHandlers_) return;
  bannerHandlers_ = true;
  Handle<ApplovinMaxConfigs> self(this);
  AdEvents& e = sdk->banner;
  // One event set serves both banners; the unit tells them apart.
  e.OnAdLoadedEvent.Add([self](const std::string& unit, const AdInfo&) {
    if (!self) return;
    // Two separate tests rather than an else: if both settings hold the same identifier, both
    // flags follow it. ShowBanner1Ad depends on the first flag.
    if (unit == self->BannerAdUnitId) self->bannerLoaded = true;
    if (unit == self->BannerAdUnitId2) self->banner1Loaded = true;
  });
  e.OnAdLoadFailedEvent.Add([self](const std::string& unit, const ErrorInfo& err) {
    if (!self) return;
    if (unit == self->BannerAdUnitId) self->bannerLoaded = false;
    if (unit == self->BannerAdUnitId2) self->banner1Loaded = false;
    Debug::Log(std::string("Banner ad failed to load with error code: ") + house_ads::ToString(err.code));
  });
  AddViewHandlers(e, "Banner ad", "banner", true);
}

void ApplovinMaxConfigs::CreateAdaptiveBanner(AdNetwork& sdk, const std::string& unit, AdViewPosition position) {
  sdk.CreateBanner(unit, position);
  // The default colour has zero alpha, which the network reads as no colour chosen and replaces
  // with its own background.
  sdk.SetBannerBackgroundColor(unit, color);
  sdk.SetBannerExtraParameter(unit, "adaptive_banner", "true");
  sdk.LoadBanner(unit);
}

void ApplovinMaxConfigs::AddViewHandlers(AdEvents& e, const std::string& name, const char* revenueKind,
                                         bool withPrecision) {
  // Both callers share these handlers, with `name` copied into each closure. `revenueKind` is kept
  // as a bare pointer, so it must outlive the subscription, as the string literals passed here do.
  Handle<ApplovinMaxConfigs> self(this);
  e.OnAdClickedEvent.Add([name](const std::string&, const AdInfo&) { Debug::Log(name + " clicked"); });
  e.OnAdRevenuePaidEvent.Add([self, revenueKind, withPrecision](const std::string&, const AdInfo& info) {
    if (self) self->Report(info, revenueKind, withPrecision);
  });
  e.OnAdExpandedEvent.Add([name](const std::string&, const AdInfo&) { Debug::Log(name + " expanded"); });
  e.OnAdCollapsedEvent.Add([name](const std::string&, const AdInfo&) { Debug::Log(name + " collapsed"); });
}

void ApplovinMaxConfigs::InitializeBanner2Ads() {
  AdNetwork* sdk = Sdk();
  // The flag covers creation here, not handlers: the events of this unit arrive through the set
  // that InitializeBannerAds subscribes.
  if (!sdk || banner2Handlers_) return;
  banner2Handlers_ = true;
  CreateAdaptiveBanner(*sdk, BannerAdUnitId2, AdViewPosition::TopCenter);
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
  // Loading and creating are separate: the network keeps load state and view state apart, and the
  // rectangle appears only when it is loaded, created and shown.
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
  AddViewHandlers(e, "MRec ad", "mrec", false);
}

void ApplovinMaxConfigs::LoadMRecAd() {
  if (AdNetwork* sdk = Sdk()) sdk->LoadMRec(mrecAdUnitId);
}

void ApplovinMaxConfigs::ShowBannerMrec(AdViewPosition pos) {
  // The facade's static flag is the permission to show. Hiding has no such test, so the rectangle
  // can be taken down after the flag is cleared.
  if (!AdsHandler::bannerMrecShownGms) return;
  AdNetwork* sdk = Sdk();
  if (!sdk) return;
  // Positioned before it is shown, so it does not appear at its previous place first.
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
