#include "tools/autoplay/AutoplayBot.h"

#include <cstdio>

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

namespace dt::bot {
namespace {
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

AutoplayBot::AutoplayBot(const app::AutoplayRequest& request) : request_(request) {}

void AutoplayBot::Say(const std::string& step) {
  if (step == step_) return;
  step_ = step;
  lastChangeAt_ = Time::realtimeSinceStartupAsDouble();
  if (request_.progress) std::printf("bot: %s\n", step.c_str());
  Trace::Event("bot", {{"step", step}});
}

void AutoplayBot::Decide() {
  pointer_ = Pointer::Up;
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  double now = Time::realtimeSinceStartupAsDouble();
  auto tap = [&](const GameObject* go, const std::string& what) {
    Vector2 c;
    if (now < nextTapAt_ || !Tappable(go, &c)) return false;
    pointer_ = Pointer::Tap;
    target_ = c;
    nextTapAt_ = now + kTapPause;
    Say(what);
    return true;
  };

  // An order card on show comes first: the board also returns mid-level for the next passenger.
  const OrderButton* card = nullptr;
  for (OrderButton* c : gm->gameObject().world().FindObjectsOfType<OrderButton>()) {
    if (!c->normalAcceptBtn || !c->normalAcceptBtn->activeInHierarchy()) continue;
    if (!card || c->btnID < card->btnID) card = c;
  }
  if (card && tap(card->normalAcceptBtn.Get(), "accepting the first free order")) return;

  if (gm->gameStatus == GameStaus::Gameplay) {
    Vector2 c;
    if (!card && gm->touchpad && Tappable(&gm->touchpad->gameObject(), &c)) {
      pointer_ = Pointer::Hold;
      target_ = c;
      Say("driving: holding the touch pad");
    }
    return;
  }
  if (Shown(gm->levelWinPanel) || Shown(gm->levelFailPanel)) {
    for (auto& b : gm->noThanksButton)
      if (b && tap(b.Get(), Shown(gm->levelWinPanel) ? "win screen: tapping through to the next level"
                                                      : "fail screen: tapping on"))
        return;
    return;
  }
  if (Shown(gm->menuPanel) && !card) tap(gm->fullPlayButton.Get(), "home: pressing play");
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
