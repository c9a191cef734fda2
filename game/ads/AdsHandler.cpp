#include "game/ads/AdsHandler.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/ads/AdAnalytics.h"
#include "game/ads/ApplovinMaxConfigs.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

namespace {
bool PolicyAccepted() { return PlayerPrefs::GetString(SavedKeys::PolicyPopupApear) == "true"; }
void AcceptPolicy() { PlayerPrefs::SetString(SavedKeys::PolicyPopupApear, "true"); }
// The saved level number is the one being played, so one more than the levels won.
int WonLevels() { return std::max(0, PlayerPrefs::GetInt(SavedKeys::LevelProgress, 1) - 1); }
bool Online() { return Application::internetReachability() != NetworkReachability::NotReachable; }
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

void AdsHandler::Awake() {
  Application::SetTargetFrameRate(60);
  Instance.Claim(this);
}

void AdsHandler::OnDestroy() {
  if (!Instance.HeldBy(this)) return;
  // The facade lives as long as the app: its statics go with it.
  banner1ShownGms = banner2ShownGms = bannerMrecShownGms = false;
  isRewardedReady = isAppopenReady = false;
  AdAnalytics::Reset();
}

void AdsHandler::Start() {
  if (Instance != this) return;
  StartCoroutine(StartUp());
}

bool AdsHandler::SdkReady() const { return ApplovinMaxConfigs::Instance && ApplovinMaxConfigs::SdkInitialized; }

Routine AdsHandler::StartUp() {
  StartCoroutine(ConnectionWatch());
  StartCoroutine(BannerAtStart());
  co_await WaitUntil(Online);
  AdAnalytics::Start();
  co_await WaitUntil(AdAnalytics::IsActivated);
  lastAdShownTime = Time::time();
  co_await NextFrame();
  co_await WaitUntil([this] { return hasSetConsent; });
  if (isConsetFormAvailableForCountry || PolicyAccepted())
    AcceptPolicy();
  else if (GameManger* gm = GameManger::instance; gm && privacyPolicy)
    gm->popups.Open(privacyPolicy, PopupQueue::Rank::Privacy);  // before the name panel and the rest
  else
    Show(privacyPolicy, true);
  co_await WaitUntil(PolicyAccepted);
  for (auto& config : adsConfigs) {
    if (!config) continue;
    Debug::Log("Ads: switching on " + config->name);
    config->SetActive(true);
  }
  Show(testBtnToggle, test);
  AcceptPolicy();
}

Routine AdsHandler::ConnectionWatch() {
  for (;;) {
    co_await WaitUntil([] { return !Online(); });
    Show(noInternet, true);
    FreezeForOffline();
    co_await WaitUntil(Online);
    Show(noInternet, false);
    ThawAfterOffline();
  }
}

void AdsHandler::FreezeForOffline() {
  if (!offlineFreeze_) timeScaleBeforeOffline_ = Time::timeScale();
  offlineFreeze_ = true;
  Time::SetTimeScale(0);
}

void AdsHandler::ThawAfterOffline() {
  if (!offlineFreeze_) return;  // closed by hand already
  offlineFreeze_ = false;
  Time::SetTimeScale(timeScaleBeforeOffline_);
}

Routine AdsHandler::BannerAtStart() {
  co_await NextFrame();
  co_await WaitUntil([] { return ApplovinMaxConfigs::Instance && ApplovinMaxConfigs::SdkInitialized; });
  co_await WaitUntil([] { return ApplovinMaxConfigs::Instance && ApplovinMaxConfigs::Instance->bannerLoaded; });
  // A banner over the first-run screens (privacy, name, tutorial) is the first thing a new player
  // would see of the game.
  if (pacing.rules.bannerAfterFirstLevelStart) co_await WaitUntil([this] { return levelStarted && levelStarted(); });
  ShowBanner1Ad();
}

void AdsHandler::Update() {
  if (Instance != this) return;
  pacing.Advance(Time::deltaTime());
  if (giftOnShow && giftOnShow()) pacing.NoteRewardedOrGift();
  if (ApplovinMaxConfigs* w = ApplovinMaxConfigs::Instance) {
    isRewardedReady = w->IsRewardedAvailable();
    isAppopenReady = w->IsAppopenAdAvailable();
  }
}

void AdsHandler::OnApplicationPause(bool paused) {
  if (!paused && Instance == this) ShowAppOpen(false);
}

// ---- full-screen ads

void AdsHandler::ShowRewardedAds(const std::function<void()>& action) {
  rewardedCallBack = action;
  if (!SdkReady()) return;
  ApplovinMaxConfigs* w = ApplovinMaxConfigs::Instance;
  int id = w->CanShowRewardedAd();
  if (id < 0) return;
  lastAdShownTime = Time::time();
  pacing.NoteRewardedOrGift();
  w->ShowRewardedAd(id);
}

void AdsHandler::ShowInterAds(const std::function<void()>& action) {
  interCallback = action;
  if (!SdkReady()) return;
  ApplovinMaxConfigs* w = ApplovinMaxConfigs::Instance;
  // Paced out: the game goes on at once, as when no ad is ready.
  int id = pacing.InterstitialAllowed(WonLevels()) ? w->CanShowInterstitialAd() : -1;
  if (id >= 0) {
    lastAdShownTime = Time::time();
    pacing.NoteInterstitial();
    w->ShowInterstitialAd(id);
    return;
  }
  if (auto cb = std::exchange(interCallback, nullptr)) cb();
}

void AdsHandler::ShowAppOpen(bool forceAtStart) {
  bool due = forceAtStart || Time::time() - lastAdShownTime > 10.0f;
  if (!due || !SdkReady()) return;
  ApplovinMaxConfigs* w = ApplovinMaxConfigs::Instance;
  if (!w->CanShowAppOpenAd()) return;
  w->ShowAppOpenAd();
  lastAdShownTime = Time::time();
}

void AdsHandler::RewardPlayer() { StartCoroutine(Reward()); }
void AdsHandler::RewardPlayerI() { StartCoroutine(RewardI()); }

// Five ends of frame later: the ad's screen is gone before the game reacts to the reward.
Routine AdsHandler::Reward() {
  pacing.NoteRewardedOrGift();  // the quiet time counts from the end of the ad
  for (int i = 0; i < 5; ++i) co_await WaitForEndOfFrame();
  if (auto cb = std::exchange(rewardedCallBack, nullptr)) cb();
}

Routine AdsHandler::RewardI() {
  for (int i = 0; i < 5; ++i) co_await WaitForEndOfFrame();
  if (auto cb = std::exchange(interCallback, nullptr)) cb();
}

// ---- banners

void AdsHandler::ShowBanner1Ad() {
  if (!banner1ShownGms) Trace::Event("bannerShown", {});
  banner1ShownGms = true;
  if (SdkReady()) ApplovinMaxConfigs::Instance->ShowBanner1Ad();
}

void AdsHandler::HideBanner1Ad() {
  banner1ShownGms = false;
  if (SdkReady()) ApplovinMaxConfigs::Instance->HideBanner1Ad();
}

void AdsHandler::ShowMrecBanner() {
  bannerMrecShownGms = true;
  if (SdkReady()) ApplovinMaxConfigs::Instance->ShowBannerMrec(house_ads::AdViewPosition::TopCenter);
}

void AdsHandler::HideMrecBannerAd() {
  bannerMrecShownGms = false;
  if (SdkReady()) ApplovinMaxConfigs::Instance->HideBannerMrecAd();
}

void AdsHandler::ShowBanner2Ad() {
  if (PlayerPrefs::GetInt(SavedKeys::LevelNo) > 1) banner2ShownGms = true;
}

void AdsHandler::HideBanner2Ad() {
  banner2ShownGms = false;
  if (SdkReady()) ApplovinMaxConfigs::Instance->HideBanner2Ad();
}

// ---- scene controls

void AdsHandler::Openprivacypolicy() { Application::OpenURL(privacyPolicyUrl); }

void AdsHandler::BtnEvent_AcceptPrivacyPolicy() {
  AcceptPolicy();
  Show(privacyPolicy, false);
}

void AdsHandler::CloseNoInternet() {
  ThawAfterOffline();
  Show(noInternet, false);
}

void AdsHandler::NativeRate() { StartCoroutine(NativeRateRoutine()); }

// The platforms the game runs on have no store review service: the request reports an error at
// once, and the routine ends without a dialog, as it does for any failed request.
Routine AdsHandler::NativeRateRoutine() {
  Debug::Log("Native Rate Us Shown");
  co_await NextFrame();
  Debug::LogWarning("Ads: no store review service on this platform; no rating dialog");
}

// ---- ShowHIdeMrex

void ShowHIdeMrex::OnEnable() {
  if (AdsHandler::Instance) AdsHandler::Instance->ShowMrecBanner();
}

void ShowHIdeMrex::OnDisable() {
  if (AdsHandler::Instance) AdsHandler::Instance->HideMrecBannerAd();
}
