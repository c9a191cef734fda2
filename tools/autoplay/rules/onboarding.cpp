// The first-time player's screens for the bot: it types a name into the name panel and confirms
// it, starts from the welcome panel, and takes today's daily reward before closing the panel. The
// tutorial needs nothing of its own: the hand points at the first free card, which the order-card
// rule takes anyway.
#include <string>

#include "engine/core/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/economy/CustomDailyReward.h"
#include "game/flow/GameManger.h"
#include "game/progression/WelcomeScreenHandler.h"
#include "tools/autoplay/BotRules.h"

namespace {
bool Shown(const dt::Handle<dt::GameObject>& go) { return go && go->activeInHierarchy(); }

const dt::GameObject* Child(const dt::Handle<dt::GameObject>& panel, const char* path) {
  dt::Transform* t = Shown(panel) ? panel->transform().Find(path) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// Under the ads (90), which may cover everything, and over the order cards (50) these panels hide.
dt::bot::RegisterRule namePanel(70, "name panel", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!gm || !Shown(gm->userPanel)) return false;
  dt::InputField* field = gm->userNameFeild.Get();
  if (!field) return true;
  if (field->text.empty()) {
    if (!field->isFocused()) {
      bot.Tap(&field->gameObject(), "name panel: tapping the name field");
      return true;
    }
    if (!bot.Waiting()) dt::Input::AddTyped("Autopilot");  // the keyboard, as a player types
    return true;
  }
  bot.Tap(Child(gm->userPanel, "ConfirmButton"), "name panel: confirming the name");
  return true;
});

dt::bot::RegisterRule welcomePanel(69, "welcome panel", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  auto* welcome = gm ? gm->GetComponent<WelcomeScreenHandler>() : nullptr;
  if (!welcome || !Shown(welcome->welcomePanel)) return false;
  bot.Tap(Child(welcome->welcomePanel, "StartButton"), "welcome panel: let's go");
  return true;
});
}  // namespace

namespace {
// The daily reward: today's reward is taken, then the panel closed; the next day's reward (which
// reloads the scene) is left for another day. Over the order cards it covers.
dt::bot::RegisterRule dailyReward(68, "daily reward", [](dt::bot::BotActions& bot) {
  CustomDailyReward* reward = CustomDailyReward::instance;
  if (!reward || !Shown(dt::Handle<dt::GameObject>(&reward->gameObject()))) return false;
  if (reward->claim1Btn && reward->claim1Btn->interactable) {
    bot.Tap(&reward->claim1Btn->gameObject(), "daily reward: claiming today's reward");
    return true;
  }
  bot.Tap(Child(dt::Handle<dt::GameObject>(&reward->gameObject()), "Frame/CloseButton"), "daily reward: closing it");
  return true;
});
}  // namespace
