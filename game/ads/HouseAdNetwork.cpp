/*
 * Plays the part of an ad network inside the game, with timers in place of servers and the game's
 * own widgets in place of a web view. Initialising and loading only note a due time; Update
 * compares it with the clock, changes the state and raises the events that callers subscribed to.
 * Load state is kept per format and unit, banner and rectangle views in maps of their own, and one
 * optional record holds the full-screen ad on display. RefreshViews derives the small widgets from
 * that state, so code that changes it calls RefreshViews afterwards.
 */
#include "game/ads/HouseAdNetwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/SdkKey.h"

using namespace dt;

namespace house_ads {

const char* ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::AppOpen: return "app-open";
    case AdFormat::Banner: return "banner";
    case AdFormat::MRec: return "mrec";
  }
  // Reached only by a value outside the enumeration, since the switch returns for the named ones.
  return "?";
}

const char* ToString(ErrorCode code) {
  switch (code) {
    case ErrorCode::Unspecified: return "Unspecified";
    case ErrorCode::NoFill: return "NoFill";
    case ErrorCode::NetworkTimeout: return "NetworkTimeout";
    case ErrorCode::NoNetwork: return "NoNetwork";
    case ErrorCode::InvalidConfiguration: return "InvalidConfiguration";
    case ErrorCode::AdNotReady: return "AdNotReady";
    case ErrorCode::FullscreenAdAlreadyShowing: return "FullscreenAdAlreadyShowing";
  }
  return "Unspecified";
}

// Lets a log line identify a key without printing it: "abc" becomes "*** (3)", and an 86-character
// key its first four characters followed by "... (86 chars)". The length helps to spot a truncated
// setting.
std::string Masked(const std::string& secret) {
  if (secret.size() <= 4) return std::string(secret.size(), '*') + " (" + std::to_string(secret.size()) + ")";
  return secret.substr(0, 4) + "... (" + std::to_string(secret.size()) + " chars)";
}

namespace {
// Due times and countdowns are all measured on this one clock, so they can be compared directly. A
// double keeps the 1e-9 tolerances below meaningful after long running times.
double Now() { return Time::realtimeSinceStartupAsDouble(); }

void Show(const Handle<GameObject>& go, bool on) {
  // Skips an unset widget and one already in the wanted state, so it can be called every frame
  // without switching objects needlessly.
  if (go && go->activeSelf() != on) go->SetActive(on);
}
void SetText(const Handle<Text>& t, const std::string& s) {
  if (t) t->text = s;
}
}  // namespace

void AdNetwork::Awake() {
  instance.Claim(this);
  // Nothing is created yet, so this hides the banner and rectangle widgets however the scene left
  // them.
  RefreshViews();
}

int AdNetwork::Count(const std::string& op, const std::string& unit) const {
  int n = 0;
  // An empty `unit` matches calls for any unit. Only the retained record is counted, so totals
  // fall when Record trims it.
  for (const Call& c : calls) n += c.op == op && (unit.empty() || c.unit == unit);
  return n;
}

void AdNetwork::Record(const std::string& op, const std::string& unit) {
  // A long session retries for ever: keep the recent half once the record grows large.
  constexpr size_t kKeep = 4096;
  // At 8192 entries the oldest 4096 are dropped in one go. Trimming in blocks avoids shifting the
  // whole vector on each call.
  if (calls.size() >= 2 * kKeep) calls.erase(calls.begin(), calls.begin() + long(kKeep));
  calls.push_back({op, unit, Now()});
}

void AdNetwork::InitializeSdk() {
  Record("initialize", "");
  // A second call during or after start-up is recorded but changes nothing, so the due time is not
  // pushed back.
  if (initialized_ || initializing_) return;
  // A rejected key leaves both flags false, so a later call with a valid key can still start the
  // network.
  if (!ValidSdkKey(sdkKey_)) {
    Debug::LogError("House ads: the SDK key " + Masked(sdkKey_) +
                    " is not 86 letters and digits; ads stay off until the settings hold a valid key");
    return;
  }
  initializing_ = true;
  initDoneAt_ = Now() + initSeconds;
}

void AdNetwork::ShowMediationDebugger() {
  Record("debugger", "");
  mediationDebuggerShown = true;
  Debug::Log("House ads: mediation debugger (test mode)");
}

AdEvents& AdNetwork::EventsOf(AdFormat format) {
  switch (format) {
    case AdFormat::Interstitial: return interstitial;
    case AdFormat::Rewarded: return rewarded;
    case AdFormat::AppOpen: return appOpen;
    case AdFormat::Banner: return banner;
    case AdFormat::MRec: return mrec;
  }
  return interstitial;
}

void AdNetwork::Load(AdFormat format, const std::string& unit) {
  Record(std::string("load ") + ToString(format), unit);
  UnitState& s = units_[{format, unit}];
  // A repeated request neither restarts the timer nor replaces an ad in stock, so callers may ask
  // freely.
  if (s.loading || s.loaded) return;
  s.loading = true;
  s.loadDoneAt = Now() + loadSeconds;
}

// Looks up with find, so asking about an unknown unit does not create an entry for it.
bool AdNetwork::Ready(AdFormat format, const std::string& unit) const {
  auto it = units_.find({format, unit});
  return initialized_ && it != units_.end() && it->second.loaded;
}

void AdNetwork::FinishLoad(AdFormat format, const std::string& unit, UnitState& s) {
  // Cleared before any event goes out: a handler that calls Load again from inside the failure
  // event would otherwise be turned away as still loading.
  s.loading = false;
  // The first cause that applies wins: bad configuration, then no connection, then the optional
  // loadFailure hook, which is asked only when the others have passed.
  std::optional<ErrorCode> failure;
  if (!initialized_ || unit.empty())
    failure = ErrorCode::InvalidConfiguration;
  else if (Application::internetReachability() == NetworkReachability::NotReachable)
    failure = ErrorCode::NoNetwork;
  else if (loadFailure)
    failure = loadFailure(format, unit);
  if (failure) {
    s.loaded = false;
    EventsOf(format).OnAdLoadFailedEvent.Invoke(unit, ErrorInfo{*failure, ToString(*failure)});
    return;
  }
  s.loaded = true;
  s.info = AdInfo{unit, "HouseAds", "", revenue[format], "exact"};
  EventsOf(format).OnAdLoadedEvent.Invoke(unit, s.info);
  // A banner may have been shown before its ad arrived; this is where it becomes visible.
  RefreshViews();
}

void AdNetwork::Update() {
  double now = Now();
  // The tolerance absorbs rounding: 0.1 + 0.2 is slightly more than 0.3 in doubles, so a timer due
  // at that sum would otherwise miss a frame at 0.3.
  if (initializing_ && now + 1e-9 >= initDoneAt_) {
    initializing_ = false;
    initialized_ = true;
    // Raised after the flag is set, so handlers find the network ready. Loads they start are seen
    // by the scan below, and with a zero load time they finish in this same Update.
    OnSdkInitializedEvent.Invoke();
  }
  // Loads finishing this frame, collected first: an event handler may start another load.
  std::vector<std::pair<AdFormat, std::string>> due;
  for (auto& [key, s] : units_)
    if (s.loading && now + 1e-9 >= s.loadDoneAt) due.push_back(key);
  for (auto& key : due) {
    // Looked up again and re-tested, because the handlers of an earlier entry may have changed
    // this one.
    auto it = units_.find(key);
    if (it != units_.end() && it->second.loading) FinishLoad(key.first, key.second, it->second);
  }
  if (showing_) {
    if (showing_->format == AdFormat::Rewarded && !showing_->rewarded && now + 1e-9 >= showing_->startedAt + rewardSeconds) {
      // Marked before the event, so the reward is granted once per showing however many frames
      // follow.
      showing_->rewarded = true;
      // Copies, because a handler may close the ad and clear `showing_`, which would leave
      // references into it dangling.
      AdInfo info = showing_->info;
      std::string unit = showing_->unit;
      rewarded.OnAdReceivedRewardEvent.Invoke(unit, info);
    }
    UpdateFullscreenView();
  }
}

// ---- full-screen ads

void AdNetwork::ShowInterstitial(const std::string& unit, const std::string& placement, const std::string&) {
  ShowFullscreen(AdFormat::Interstitial, unit, placement);
}
void AdNetwork::ShowRewardedAd(const std::string& unit, const std::string& placement, const std::string&) {
  ShowFullscreen(AdFormat::Rewarded, unit, placement);
}
void AdNetwork::ShowAppOpenAd(const std::string& unit, const std::string& placement, const std::string&) {
  ShowFullscreen(AdFormat::AppOpen, unit, placement);
}

const Sponsor* AdNetwork::NextSponsor() {
  if (sponsors.empty()) return nullptr;
  // Takes the sponsors in turn: with three of them the positions run 0, 1, 2, 0. The empty case is
  // handled first, as a remainder by zero is undefined.
  return &sponsors[sponsorTurn_++ % sponsors.size()];
}

void AdNetwork::ShowFullscreen(AdFormat format, const std::string& unit, const std::string& placement) {
  Record(std::string("show ") + ToString(format), unit);
  AdEvents& events = EventsOf(format);
  // May be the end iterator; it is dereferenced only after Ready has confirmed that the entry
  // exists.
  auto it = units_.find({format, unit});
  AdInfo info{unit, "HouseAds", placement, revenue[format], "exact"};
  // Tested before readiness, so the caller learns that the screen is taken. Neither refusal uses
  // up a loaded ad.
  if (showing_) {
    events.OnAdDisplayFailedEvent.Invoke(unit, ErrorInfo{ErrorCode::FullscreenAdAlreadyShowing, "another ad shows"}, info);
    return;
  }
  if (!Ready(format, unit)) {
    events.OnAdDisplayFailedEvent.Invoke(unit, ErrorInfo{ErrorCode::AdNotReady, "no ad held for the unit"}, info);
    return;
  }
  it->second.loaded = false;  // an ad is shown once
  // Set before any event is raised, so a handler that tries to show another ad is refused instead
  // of replacing this one.
  showing_ = Showing{format, unit, info, Now(), false};
  if (const Sponsor* s = NextSponsor()) {
    SetText(views.title, s->title);
    SetText(views.tagline, s->tagline);
    if (views.art) {
      if (s->art) views.art->sprite = s->art;
      views.art->color = s->art ? Color{1, 1, 1, 1} : s->color;
    }
  }
  Show(views.fullScreen, true);
  // Sets the countdown and close button in the same frame, so the texts of the previous ad do not
  // linger.
  UpdateFullscreenView();
  Trace::Event("adShown", {{"format", ToString(format)}});
  events.OnAdDisplayedEvent.Invoke(unit, info);
  // Revenue is reported at display, once per shown ad, and does not depend on a reward or a close.
  events.OnAdRevenuePaidEvent.Invoke(unit, info);
}

// The wait is the same for all formats. A rewarded ad may thus be closable before its reward is
// due, which is why its button can offer to skip.
bool AdNetwork::CanClose() const { return showing_ && Now() + 1e-9 >= showing_->startedAt + closeSeconds; }

void AdNetwork::UpdateFullscreenView() {
  if (!showing_) return;
  double elapsed = Now() - showing_->startedAt;
  bool closable = CanClose();
  Show(views.closeButton, closable);
  std::string text;
  if (showing_->format == AdFormat::Rewarded) {
    // Rounds up so the count reaches 0 only when the time is over: with 5 seconds to wait and 3.2
    // elapsed, 1.8 is left and "2 s" is shown. The small subtraction stops 1.0000000001 from
    // showing as 2.
    int left = int(std::ceil(rewardSeconds - elapsed - 1e-9));
    text = showing_->rewarded ? "Reward earned!" : "Reward in " + std::to_string(std::max(left, 0)) + " s";
    SetText(views.closeLabel, showing_->rewarded ? "CLOSE" : "SKIP (NO REWARD)");
  } else {
    int left = int(std::ceil(closeSeconds - elapsed - 1e-9));
    text = closable ? "Ad" : "Ad - close in " + std::to_string(std::max(left, 0)) + " s";
    SetText(views.closeLabel, "CLOSE");
  }
  SetText(views.countdown, text);
}

void AdNetwork::CloseFullscreen() {
  // The time rule is enforced here as well as on the button, and with no ad showing the call does
  // nothing.
  if (!CanClose()) return;
  // Copied and cleared before the hidden event, so a handler can show the next ad at once and the
  // event still has its unit and info.
  Showing done = *showing_;
  showing_.reset();
  Show(views.fullScreen, false);
  Record(std::string("hidden ") + ToString(done.format), done.unit);
  Trace::Event("adClosed", {{"format", ToString(done.format)}, {"rewarded", done.rewarded}});
  EventsOf(done.format).OnAdHiddenEvent.Invoke(done.unit, done.info);
}

void AdNetwork::ClickFullscreen() {
  // A click is only reported; the ad stays open and its timers run on.
  if (!showing_) return;
  Record(std::string("click ") + ToString(showing_->format), showing_->unit);
  EventsOf(showing_->format).OnAdClickedEvent.Invoke(showing_->unit, showing_->info);
}

// ---- banner and medium rectangle

std::map<std::string, AdNetwork::ViewAd>& AdNetwork::ViewsOf(AdFormat format) {
  return format == AdFormat::MRec ? mrecs_ : banners_;
}
const std::map<std::string, AdNetwork::ViewAd>& AdNetwork::ViewsOf(AdFormat format) const {
  return format == AdFormat::MRec ? mrecs_ : banners_;
}

void AdNetwork::CreateView(AdFormat format, const std::string& unit, AdViewPosition position) {
  Record(std::string("create ") + ToString(format), unit);
  // May find an entry that a setter has already made. Creating again updates the position and
  // keeps the colour, the extras and the shown wish.
  ViewAd& v = ViewsOf(format)[unit];
  v.created = true;
  v.position = position;
}

void AdNetwork::ShowView(AdFormat format, const char* what, const std::string& unit) {
  Record(std::string("show ") + ToString(format), unit);
  auto& views = ViewsOf(format);
  auto it = views.find(unit);
  // The setters insert entries too, so being in the map does not prove that the view was created;
  // the flag does.
  if (it == views.end() || !it->second.created) {
    Debug::LogWarning(std::string("House ads: ") + what + " " + Masked(unit) + " was never created");
    return;
  }
  // Records a wish: the view appears now if its ad is loaded, otherwise when FinishLoad refreshes
  // the views.
  it->second.shown = true;
  RefreshViews();
}

void AdNetwork::HideView(AdFormat format, const std::string& unit) {
  Record(std::string("hide ") + ToString(format), unit);
  auto& views = ViewsOf(format);
  auto it = views.find(unit);
  if (it != views.end()) it->second.shown = false;
  RefreshViews();
}

// Visible means created, asked for and loaded, all three; the first two come from the view map and
// the last from the load state.
bool AdNetwork::ViewVisible(AdFormat format, const std::string& unit) const {
  const auto& views = ViewsOf(format);
  auto it = views.find(unit);
  if (it == views.end() || !it->second.created || !it->second.shown) return false;
  auto u = units_.find({format, unit});
  return u != units_.end() && u->second.loaded;
}

void AdNetwork::CreateBanner(const std::string& unit, AdViewPosition position) {
  CreateView(AdFormat::Banner, unit, position);
}

void AdNetwork::SetBannerBackgroundColor(const std::string& unit, Color color) {
  banners_[unit].color = color;
  RefreshViews();
}

void AdNetwork::SetBannerExtraParameter(const std::string& unit, const std::string& key, const std::string& value) {
  banners_[unit].extras[key] = value;
}

void AdNetwork::ShowBanner(const std::string& unit) { ShowView(AdFormat::Banner, "banner", unit); }
void AdNetwork::HideBanner(const std::string& unit) { HideView(AdFormat::Banner, unit); }
void AdNetwork::CreateMRec(const std::string& unit, AdViewPosition position) {
  CreateView(AdFormat::MRec, unit, position);
}

void AdNetwork::UpdateMRecPosition(const std::string& unit, AdViewPosition position) {
  mrecs_[unit].position = position;
  RefreshViews();
}

void AdNetwork::ShowMRec(const std::string& unit) { ShowView(AdFormat::MRec, "medium rectangle", unit); }
void AdNetwork::HideMRec(const std::string& unit) { HideView(AdFormat::MRec, unit); }
void AdNetwork::StartMRecAutoRefresh(const std::string& unit) { mrecs_[unit].refreshing = true; }
void AdNetwork::StopMRecAutoRefresh(const std::string& unit) { mrecs_[unit].refreshing = false; }
bool AdNetwork::IsBannerVisible(const std::string& unit) const { return ViewVisible(AdFormat::Banner, unit); }
bool AdNetwork::IsMRecVisible(const std::string& unit) const { return ViewVisible(AdFormat::MRec, unit); }

void AdNetwork::ClickBanner(AdFormat format) {
  // Clicks the first visible view only. The map is ordered by unit identifier, the same order in
  // which RefreshViews picks the one to draw.
  for (auto& [unit, v] : ViewsOf(format)) {
    if (!ViewVisible(format, unit)) continue;
    Record(std::string("click ") + ToString(format), unit);
    auto u = units_.find({format, unit});
    // The entry is known to exist because ViewVisible has just found it. Returning straight after
    // the event also means the loop does not go on over a map that a handler may have changed.
    EventsOf(format).OnAdClickedEvent.Invoke(unit, u->second.info);
    return;
  }
}

// The bottom banner widget draws the first visible bottom banner, the rectangle widget the first
// visible rectangle; a banner placed at the top has no widget of its own.
void AdNetwork::RefreshViews() {
  bool bannerOn = false, mrecOn = false;
  for (auto& [unit, v] : banners_)
    if (v.position == AdViewPosition::BottomCenter && IsBannerVisible(unit)) {
      bannerOn = true;
      // Zero alpha stands for no colour chosen and takes the dark default.
      if (views.bannerBackground) views.bannerBackground->color = v.color.a > 0 ? v.color : Color::Hex("#1B2838");
      break;
    }
  for (auto& [unit, v] : mrecs_)
    if (IsMRecVisible(unit)) {
      mrecOn = true;
      if (views.mrec)
        if (auto* rt = views.mrec->GetComponent<RectTransform>()) {
          bool top = v.position == AdViewPosition::TopCenter;
          // Anchor and pivot share one edge, so the offset below is measured from it: 60 units
          // down from the top or 200 up from the bottom. A position other than TopCenter counts as
          // bottom.
          rt->anchorMin = rt->anchorMax = rt->pivot = Vector2(0.5f, top ? 1.0f : 0.0f);
          rt->anchoredPosition = Vector2(0, top ? -60.0f : 200.0f);
        }
      break;
    }
  // Applied after both scans, so a widget whose last visible view has gone is switched off here.
  Show(views.banner, bannerOn);
  Show(views.mrec, mrecOn);
}

}  // namespace house_ads
