#pragma once
// The studio's own ad network: the mediation service the wrapper talks to. It serves house ads for
// the studio's other games, so nothing is downloaded: a load completes after a short real-time
// delay (or fails, when a test injects a failure), a full-screen ad is a panel of the game with a
// countdown and a close button that appears after a few real seconds, and banners are small panels.
// Events are delivered from the network's Update, on the main thread, as a mediation SDK would.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "engine/ui/Sprite.h"

namespace dt {
class GameObject;
class Image;
class Text;
}  // namespace dt

namespace house_ads {

enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, MRec };
const char* ToString(AdFormat format);

enum class ErrorCode {
  Unspecified = -1,
  NoFill = 204,
  NetworkTimeout = -1001,
  NoNetwork = -1009,
  InvalidConfiguration = -5201,
  AdNotReady = -5205,
  FullscreenAdAlreadyShowing = -23,
};
const char* ToString(ErrorCode code);  // "NoFill", ... as the error code's name

enum class AdViewPosition { TopCenter, BottomCenter };

struct AdInfo {
  std::string adUnitIdentifier;
  std::string networkName;
  std::string placement;
  double revenue = 0;  // USD
  std::string revenuePrecision;
};

struct ErrorInfo {
  ErrorCode code = ErrorCode::Unspecified;
  std::string message;
};

// A multicast event; handlers run in the order they were added.
template <class... A>
class Event {
 public:
  void Add(std::function<void(A...)> fn) {
    if (fn) handlers_.push_back(std::move(fn));
  }
  void Invoke(A... args) const {
    auto copy = handlers_;  // a handler may add another
    for (auto& h : copy) h(args...);
  }
  size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::function<void(A...)>> handlers_;
};

// The events of one ad format. Which ones fire depends on the format (no reward for a banner).
struct AdEvents {
  Event<const std::string&, const AdInfo&> OnAdLoadedEvent;
  Event<const std::string&, const ErrorInfo&> OnAdLoadFailedEvent;
  Event<const std::string&, const ErrorInfo&, const AdInfo&> OnAdDisplayFailedEvent;
  Event<const std::string&, const AdInfo&> OnAdDisplayedEvent;
  Event<const std::string&, const AdInfo&> OnAdClickedEvent;
  Event<const std::string&, const AdInfo&> OnAdHiddenEvent;
  Event<const std::string&, const AdInfo&> OnAdRevenuePaidEvent;
  Event<const std::string&, const AdInfo&> OnAdReceivedRewardEvent;
  Event<const std::string&, const AdInfo&> OnAdExpandedEvent;
  Event<const std::string&, const AdInfo&> OnAdCollapsedEvent;
};

// The widgets the network draws its ads on; the scene builder makes them (any may be missing, the
// network then works without showing that part).
struct AdViews {
  dt::Handle<dt::GameObject> fullScreen;  // covers the game while a full-screen ad shows
  dt::Handle<dt::Text> title, tagline, countdown, closeLabel;
  dt::Handle<dt::Image> art;
  dt::Handle<dt::GameObject> closeButton;
  dt::Handle<dt::GameObject> banner, mrec;
  dt::Handle<dt::Image> bannerBackground;
};

// One made-up game of the studio that the house ads promote.
struct Sponsor {
  std::string title, tagline;
  dt::Color color;
  dt::SpritePtr art;  // drawn in the sponsor's colours; without one the plain art is tinted
};

class AdNetwork : public dt::Component {
 public:
  static inline dt::SceneInstance<AdNetwork> instance;

  // Tuning (real seconds). The full-screen close button appears after closeSeconds; a rewarded ad
  // grants its reward when rewardSeconds have been watched.
  float initSeconds = 0.5f;
  float loadSeconds = 1.5f;
  float closeSeconds = 3.0f;
  float rewardSeconds = 5.0f;
  // Revenue of one paid impression, USD, by format.
  std::map<AdFormat, double> revenue{{AdFormat::Interstitial, 0.012}, {AdFormat::Rewarded, 0.02},
                                     {AdFormat::AppOpen, 0.008},      {AdFormat::Banner, 0.0006},
                                     {AdFormat::MRec, 0.0015}};
  // Injected failures for tests: asked when a load completes; a code fails that load.
  std::function<std::optional<ErrorCode>(AdFormat, const std::string& unit)> loadFailure;
  std::vector<Sponsor> sponsors;
  AdViews views;

  Event<> OnSdkInitializedEvent;
  AdEvents interstitial, rewarded, appOpen, banner, mrec;

  // The requests the game made (the most recent few thousand): the operation, the unit, real time.
  struct Call {
    std::string op;
    std::string unit;
    double realTime = 0;
  };
  std::vector<Call> calls;
  int Count(const std::string& op, const std::string& unit = {}) const;

  void Awake() override;
  void Update() override;

  // Initialisation: the key must be 86 letters and digits, or the network logs why and never
  // reports itself initialised.
  void SetSdkKey(const std::string& key) { sdkKey_ = key; }
  void InitializeSdk();
  void ShowMediationDebugger();
  bool mediationDebuggerShown = false;

  // Loads: a load already under way for the unit is not doubled; a held ad stays held.
  void LoadInterstitial(const std::string& unit) { Load(AdFormat::Interstitial, unit); }
  void LoadRewardedAd(const std::string& unit) { Load(AdFormat::Rewarded, unit); }
  void LoadAppOpenAd(const std::string& unit) { Load(AdFormat::AppOpen, unit); }
  void LoadBanner(const std::string& unit) { Load(AdFormat::Banner, unit); }
  void LoadMRec(const std::string& unit) { Load(AdFormat::MRec, unit); }
  bool IsInterstitialReady(const std::string& unit) const { return Ready(AdFormat::Interstitial, unit); }
  bool IsRewardedAdReady(const std::string& unit) const { return Ready(AdFormat::Rewarded, unit); }
  bool IsAppOpenAdReady(const std::string& unit) const { return Ready(AdFormat::AppOpen, unit); }

  // Full-screen ads: shown over the game until the player closes them; a unit without a held ad,
  // or a second ad while one shows, gives a display-failed event instead.
  void ShowInterstitial(const std::string& unit, const std::string& placement = {}, const std::string& customData = {});
  void ShowRewardedAd(const std::string& unit, const std::string& placement = {}, const std::string& customData = {});
  void ShowAppOpenAd(const std::string& unit, const std::string& placement = {}, const std::string& customData = {});
  bool IsShowingFullscreen() const { return showing_.has_value(); }
  AdFormat showingFormat() const { return showing_ ? showing_->format : AdFormat::Interstitial; }
  // The player's side of the ad screen: the close button (only once it shows) and the call to action.
  void CloseFullscreen();
  void ClickFullscreen();
  bool CanClose() const;
  bool RewardGranted() const { return showing_ && showing_->rewarded; }

  // Banner and medium rectangle: created hidden; shown while created, loaded and asked to show.
  void CreateBanner(const std::string& unit, AdViewPosition position);
  void SetBannerBackgroundColor(const std::string& unit, dt::Color color);
  void SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value);
  void ShowBanner(const std::string& unit);
  void HideBanner(const std::string& unit);
  void CreateMRec(const std::string& unit, AdViewPosition position);
  void UpdateMRecPosition(const std::string& unit, AdViewPosition position);
  void ShowMRec(const std::string& unit);
  void HideMRec(const std::string& unit);
  void StartMRecAutoRefresh(const std::string& unit);
  void StopMRecAutoRefresh(const std::string& unit);
  void ClickBanner(AdFormat format);  // a tap on the bottom banner or the rectangle
  bool IsBannerVisible(const std::string& unit) const;
  bool IsMRecVisible(const std::string& unit) const;

 private:
  struct UnitState {
    bool loaded = false;
    bool loading = false;
    double loadDoneAt = 0;
    AdInfo info;
  };
  struct ViewAd {
    bool created = false;
    bool shown = false;
    bool refreshing = false;
    AdViewPosition position = AdViewPosition::BottomCenter;
    dt::Color color{0, 0, 0, 0};
    std::map<std::string, std::string> extras;
  };
  struct Showing {
    AdFormat format;
    std::string unit;
    AdInfo info;
    double startedAt = 0;
    bool rewarded = false;
  };

  void Record(const std::string& op, const std::string& unit);
  void Load(AdFormat format, const std::string& unit);
  bool Ready(AdFormat format, const std::string& unit) const;
  void ShowFullscreen(AdFormat format, const std::string& unit, const std::string& placement);
  void FinishLoad(AdFormat format, const std::string& unit, UnitState& state);
  AdEvents& EventsOf(AdFormat format);
  // Banners and rectangles alike: created hidden; shown while created, loaded and asked to show.
  std::map<std::string, ViewAd>& ViewsOf(AdFormat format);
  const std::map<std::string, ViewAd>& ViewsOf(AdFormat format) const;
  void CreateView(AdFormat format, const std::string& unit, AdViewPosition position);
  void ShowView(AdFormat format, const char* what, const std::string& unit);
  void HideView(AdFormat format, const std::string& unit);
  bool ViewVisible(AdFormat format, const std::string& unit) const;
  void RefreshViews();
  void UpdateFullscreenView();
  const Sponsor* NextSponsor();

  std::string sdkKey_;
  bool initialized_ = false;
  bool initializing_ = false;
  double initDoneAt_ = 0;
  std::map<std::pair<AdFormat, std::string>, UnitState> units_;
  std::map<std::string, ViewAd> banners_, mrecs_;
  std::optional<Showing> showing_;
  size_t sponsorTurn_ = 0;
};

// Text safe for the log: an identifier or key shown by its first characters and length only.
std::string Masked(const std::string& secret);

}  // namespace house_ads
