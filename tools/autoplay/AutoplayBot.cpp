#include "tools/autoplay/AutoplayBot.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderButton.h"
#include "tools/autoplay/BotRules.h"

namespace dt::bot {
namespace {
struct RuleEntry {
  int priority;
  const char* name;
  Rule rule;
};
std::vector<RuleEntry>& Rules() {
  static std::vector<RuleEntry> rules;
  return rules;
}
constexpr double kStuckAfter = 240.0;  // real seconds without a step forward
constexpr double kTapPause = 0.6;      // between two taps

bool Shown(const Handle<GameObject>& go) { return go && go->activeInHierarchy(); }

// A control the player could tap now: shown, with a rect on screen, and interactable if a button.
bool Tappable(const GameObject* go, Vector2* centre) {
  if (!go || !go->activeInHierarchy()) return false;
  auto* rt = go->GetComponent<RectTransform>();
  if (!rt) return false;
  if (auto* b = go->GetComponent<Button>(); b && !b->interactable) return false;
  Rect r = rt->ScreenRect();
  if (r.width <= 0 || r.height <= 0) return false;
  *centre = r.center();
  return true;
}
}  // namespace

RegisterRule::RegisterRule(int priority, const char* name, Rule rule) {
  auto& rules = Rules();
  // Stable: rules of one priority keep their registration order.
  auto at = std::find_if(rules.begin(), rules.end(), [&](const RuleEntry& e) { return e.priority < priority; });
  rules.insert(at, RuleEntry{priority, name, rule});
}

AutoplayBot::AutoplayBot(const app::AutoplayRequest& request) : request_(request) {}

void AutoplayBot::Say(const std::string& step) {
  if (step == step_) return;
  step_ = step;
  lastChangeAt_ = Time::realtimeSinceStartupAsDouble();
  if (request_.progress) std::printf("bot: %s\n", step.c_str());
  Trace::Event("bot", {{"step", step}});
}

// The bot's side of the rule interface: taps and holds become the pointer of this frame.
class AutoplayBot::Actions final : public BotActions {
 public:
  Actions(AutoplayBot& bot, World& world, double now) : bot_(bot), world_(world), now_(now) {}
  bool Tap(const GameObject* go, const std::string& what) override {
    Vector2 c;
    if (Waiting() || !Tappable(go, &c)) return false;
    bot_.pointer_ = Pointer::Tap;
    bot_.target_ = c;
    bot_.nextTapAt_ = now_ + kTapPause;
    bot_.Say(what);
    return true;
  }
  bool Hold(const GameObject* go, const std::string& what) override {
    Vector2 c;
    if (!go || !go->activeInHierarchy()) return false;
    auto* rt = go->GetComponent<RectTransform>();
    if (!rt) return false;
    Rect r = rt->ScreenRect();
    if (r.width <= 0 || r.height <= 0) return false;
    c = r.center();
    bot_.pointer_ = Pointer::Hold;
    bot_.target_ = c;
    bot_.Say(what);
    return true;
  }
  bool Waiting() const override { return now_ < bot_.nextTapAt_; }
  World& world() override { return world_; }

 private:
  AutoplayBot& bot_;
  World& world_;
  double now_;
};

namespace {
// The first free order card on show: the board also returns mid-level for the next passenger.
const OrderButton* FreeCard(World& world) {
  const OrderButton* card = nullptr;
  for (OrderButton* c : world.FindObjectsOfType<OrderButton>()) {
    if (!c->normalAcceptBtn || !c->normalAcceptBtn->activeInHierarchy()) continue;
    if (!card || c->btnID < card->btnID) card = c;
  }
  return card;
}

RegisterRule orderCard(50, "order card", [](BotActions& bot) {
  const OrderButton* card = FreeCard(bot.world());
  return card && bot.Tap(card->normalAcceptBtn.Get(), "accepting the first free order");
});

RegisterRule driving(40, "driving", [](BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (gm->gameStatus != GameStaus::Gameplay) return false;
  // During play nothing below may act: a stop where the vehicle must wait is a release of the pad.
  if (!FreeCard(bot.world()) && gm->touchpad) bot.Hold(&gm->touchpad->gameObject(), "driving: holding the touch pad");
  return true;
});

RegisterRule endScreens(30, "win and fail screens", [](BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!Shown(gm->levelWinPanel) && !Shown(gm->levelFailPanel)) return false;
  for (auto& b : gm->noThanksButton)
    if (b && bot.Tap(b.Get(), Shown(gm->levelWinPanel) ? "win screen: tapping through to the next level"
                                                        : "fail screen: tapping on"))
      return true;
  return true;
});

RegisterRule home(10, "home", [](BotActions& bot) {
  GameManger* gm = GameManger::instance;
  return Shown(gm->menuPanel) && !FreeCard(bot.world()) && bot.Tap(gm->fullPlayButton.Get(), "home: pressing play");
});
}  // namespace

void AutoplayBot::Decide() {
  pointer_ = Pointer::Up;
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  Actions actions(*this, gm->gameObject().world(), Time::realtimeSinceStartupAsDouble());
  for (const RuleEntry& e : Rules())
    if (e.rule(actions)) return;
}

void AutoplayBot::BeforeFrame(Engine&) {
  Decide();
  switch (pointer_) {
    case Pointer::Up:
      Input::SetMouse(target_, false);
      pressedLastFrame_ = false;
      break;
    case Pointer::Hold:
      Input::SetMouse(target_, true);
      pressedLastFrame_ = true;
      break;
    case Pointer::Tap:
      // A tap is a press in one frame and a release in the next.
      Input::SetMouse(target_, !pressedLastFrame_);
      pressedLastFrame_ = !pressedLastFrame_;
      if (pressedLastFrame_) nextTapAt_ = 0;  // keep the pointer for the release frame
      break;
  }
}

bool AutoplayBot::AfterFrame(Engine&) {
  double now = Time::realtimeSinceStartupAsDouble();
  int progress = PlayerPrefs::GetInt(SavedKeys::LevelProgress, 0);
  GameManger* gm = GameManger::instance;
  if (lastProgress_ < 0) {
    lastProgress_ = progress;
    lastChangeAt_ = now;
  }
  if (progress > lastProgress_) {
    wins_ += progress - lastProgress_;
    lastProgress_ = progress;
    lastChangeAt_ = now;
    if (request_.progress) std::printf("bot: level won (%d of %d)\n", wins_, request_.levels);
    Trace::Event("botWin", {{"wins", wins_}, {"coins", PlayerPrefs::GetInt(SavedKeys::Coin, 0)}});
  }
  if (wins_ >= request_.levels && gm && !Shown(gm->levelWinPanel)) {
    if (request_.progress) std::printf("bot: done, %d levels won\n", wins_);
    return false;
  }
  if (now - lastChangeAt_ > kStuckAfter) {
    Debug::LogError("autoplay: stuck at \"" + step_ + "\" for " + std::to_string(int(kStuckAfter)) + " s");
    exitCode_ = 1;
    return false;
  }
  return true;
}

void InstallAutoplayBot() {
  app::SetAutoplayFactory([](const app::AutoplayRequest& r) -> std::unique_ptr<app::Autoplay> {
    return std::make_unique<AutoplayBot>(r);
  });
}
}  // namespace dt::bot
