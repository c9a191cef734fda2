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
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/driving/Car_Random.h"
#include "game/economy/CarShop.h"
#include "game/economy/CustomDailyReward.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/orders/PassengerController.h"
#include "game/progression/WelcomeScreenHandler.h"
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
// Real seconds without a level won: a bot that goes round in a loop of steps (home, garage, home)
// still steps forward; it is stuck all the same. The longest level, its ads and a day's end
// take a few minutes.
constexpr double kNoWinAfter = 1200.0;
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
  // As a player's finger: only what is on top at that point takes the tap. A control under a popup
  // is not tappable, so the popup's own rule gets its turn instead of the bot tapping the popup.
  if (EventSystem* events = EventSystem::Current()) {
    auto hits = events->RaycastAll(*centre);
    if (!hits.empty() && hits.front().gameObject && !hits.front().gameObject->transform().IsChildOf(go->transform()))
      return false;
  }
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
// The cards are the board's own copies: looked up there instead of searching every object twice a
// frame.
const OrderButton* FreeCard(World& world) {
  const OrderButton* card = nullptr;
  auto consider = [&card](const OrderButton* c) {
    if (!c->normalAcceptBtn || !c->normalAcceptBtn->activeInHierarchy()) return;
    if (!card || c->btnID < card->btnID) card = c;
  };
  if (const OrderMassageHandler* board = OrderMassageHandler::instance) {
    for (const auto& copy : board->instantiatedOrder)
      if (const GameObject* g = copy.Get(); g && g->activeInHierarchy())
        for (const OrderButton* c : g->GetComponents<OrderButton>()) consider(c);
    return card;
  }
  for (const OrderButton* c : world.FindObjectsOfType<OrderButton>()) consider(c);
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
  if (tapPressed_) {
    // The second half of a tap lands where the first did, whatever the rules would do now: a rule
    // that moved on after its press (the garage's DRIVE, then BACK) would otherwise release on
    // another control, and neither would be clicked.
    Input::SetMouse(target_, false);
    pressedLastFrame_ = false;
    tapPressed_ = false;
    return;
  }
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
      tapPressed_ = pressedLastFrame_;
      break;
  }
}

std::string AutoplayBot::Screen() {
  if (house_ads::AdNetwork* net = house_ads::AdNetwork::instance; net && Shown(net->views.fullScreen)) return "ad";
  if (AdsHandler* ads = AdsHandler::Instance) {
    if (Shown(ads->privacyPolicy)) return "privacy popup";
    if (Shown(ads->noInternet)) return "no internet";
  }
  GameManger* gm = GameManger::instance;
  if (!gm) return "no scene";
  if (CustomDailyReward* reward = CustomDailyReward::instance; reward && reward->gameObject().activeInHierarchy())
    return "daily reward";
  auto* welcome = gm->GetComponent<WelcomeScreenHandler>();
  const std::pair<const GameObject*, const char*> screens[] = {
      {gm->userPanel.Get(), "name panel"},
      {welcome ? welcome->welcomePanel.Get() : nullptr, "welcome panel"},
      {CarShop::instance ? CarShop::instance->carClaimPanel.Get() : nullptr, "gift"},
      {gm->dayCompletePanel.Get(), "day summary"},
      {gm->rateUsPanel.Get(), "rate-us prompt"},
      {gm->levelWinPanel.Get(), "win screen"},
      {gm->levelFailPanel.Get(), "fail screen"},
      {gm->levelPausePanel.Get(), "pause panel"},
      {CarShop::instance ? CarShop::instance->shopPanel.Get() : nullptr, "garage"},
      {gm->loadingPanel.Get(), "loading"}};
  for (const auto& [panel, name] : screens)
    if (panel && panel->activeInHierarchy()) return name;
  if (gm->gameStatus == GameStaus::Gameplay) return "driving";
  if (Shown(gm->menuPanel)) return "home";
  return "unknown";
}

void AutoplayBot::FollowLevel() {
  if (house_ads::AdNetwork* net = house_ads::AdNetwork::instance) {
    bool up = Shown(net->views.fullScreen);
    adsSinceLine_ += up && !adUp_;
    adUp_ = up;
  }
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  bool playing = gm->gameStatus == GameStaus::Gameplay;
  if (playing && !inPlay_) {
    int level = PlayerPrefs::GetInt(SavedKeys::LevelProgress, 0);
    if (!record_.open || record_.level != level) {
      record_ = LevelRecord{};
      record_.open = true;
      record_.level = level;
      record_.fuel = gm->levelState == LevelState::Fuelling;
      record_.coinsBefore = PlayerPrefs::GetInt(SavedKeys::Coin, 0);
    }
    int car = Car_Random::instance ? Car_Random::instance->placedIndex : -1;
    record_.vehicle = car >= 0 && car < int(gm->vehicleModels.size()) ? gm->vehicleModels[size_t(car)].vehicle.name() : "?";
    ++record_.starts;
  }
  if (gm->gameStatus != GameStaus::Pause) inPlay_ = playing;
}

void AutoplayBot::WriteLevel(int progress) {
  GameManger* gm = GameManger::instance;
  nlohmann::json jobs = nlohmann::json::array();
  if (record_.fuel) {
    jobs.push_back("FUEL");
  } else if (gm) {
    for (const auto& p : gm->passengers)
      if (auto* pc = p ? p->GetComponent<PassengerController>() : nullptr; pc && pc->pickUptype != PickUpTypes::NONE)
        jobs.push_back(PickUpName(pc->pickUptype));
  }
  int coins = PlayerPrefs::GetInt(SavedKeys::Coin, 0);
  int level = record_.open ? record_.level : progress - 1;
  Trace::Event("botLevel", {{"level", level},
                            {"fuel", record_.fuel},
                            {"vehicle", record_.vehicle},
                            {"jobs", jobs},
                            {"coinsBefore", record_.open ? record_.coinsBefore : coins},
                            {"coinsAfter", coins},
                            {"ads", adsSinceLine_},
                            {"starts", record_.starts},
                            {"day", PlayerPrefs::GetInt(SavedKeys::DayCounter, 0)}});
  record_ = LevelRecord{};
  adsSinceLine_ = 0;
}

bool AutoplayBot::AfterFrame(Engine&) {
  double now = Time::realtimeSinceStartupAsDouble();
  int progress = PlayerPrefs::GetInt(SavedKeys::LevelProgress, 0);
  GameManger* gm = GameManger::instance;
  FollowLevel();
  if (lastProgress_ < 0) {
    lastProgress_ = progress;
    lastChangeAt_ = now;
    lastWinAt_ = now;
  }
  if (progress > lastProgress_) {
    wins_ += progress - lastProgress_;
    lastProgress_ = progress;
    lastChangeAt_ = now;
    lastWinAt_ = now;
    if (request_.progress) std::printf("bot: level won (%d of %d)\n", wins_, request_.levels);
    Trace::Event("botWin", {{"wins", wins_}, {"coins", PlayerPrefs::GetInt(SavedKeys::Coin, 0)}});
    WriteLevel(progress);
  }
  if (wins_ >= request_.levels && gm && !Shown(gm->levelWinPanel)) {
    // The in-game day the run has reached (day 1 is the first).
    int day = std::max(1, PlayerPrefs::GetInt(SavedKeys::DayCounter, 1));
    if (request_.progress) std::printf("bot: done, %d levels won, reaching in-game day %d\n", wins_, day);
    Trace::Event("botDone", {{"wins", wins_}, {"day", day}});
    return false;
  }
  const bool noStep = now - lastChangeAt_ > kStuckAfter;
  if (noStep || now - lastWinAt_ > kNoWinAfter) {
    const std::string screen = Screen();
    Debug::LogError("autoplay: stuck on the " + screen + " screen at \"" + step_ + "\" (" +
                    (noStep ? "no step for " + std::to_string(int(kStuckAfter)) + " s"
                            : "no level won for " + std::to_string(int(kNoWinAfter)) + " s") +
                    ", level " + std::to_string(progress) + ")");
    Trace::Event("botStuck", {{"screen", screen}, {"step", step_}, {"level", progress}, {"wins", wins_}});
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
