// The day cycle's screens for the bot: it stops at the fuel station while the bar above the vehicle
// fills, taps through the day summary, and puts the rate-us prompt of the next morning away.
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "tools/autoplay/BotRules.h"

namespace {
bool Shown(const dt::Handle<dt::GameObject>& go) { return go && go->activeInHierarchy(); }

const dt::GameObject* Child(const dt::Handle<dt::GameObject>& panel, const char* name) {
  dt::Transform* t = Shown(panel) ? panel->transform().Find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// Above driving (40): once the fuel bar shows over the vehicle, the finger comes off the pad, so
// the vehicle stands in the station until the level is won.
dt::bot::RegisterRule fuelStop(45, "fuel stop", [](dt::bot::BotActions&) {
  GameManger* gm = GameManger::instance;
  PlayerController* player = PlayerController::instance;
  if (!gm || !player || gm->gameStatus != GameStaus::Gameplay) return false;
  if (!Shown(player->fuelImageParent)) return false;
  return true;  // nothing held: the vehicle coasts to a stop
});

// Beside the win and fail screens (30): the summary replaces the win screen at the end of a day.
dt::bot::RegisterRule daySummary(32, "day summary", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!gm || !Shown(gm->dayCompletePanel)) return false;
  bot.Tap(Child(gm->dayCompletePanel, "NextDayButton"), "day summary: on to the next day");
  return true;
});

// The next home screen after a day asks for a rating; the bot answers later. Above everything of
// the home screen that the prompt covers (play 10, order cards 50, the garage 55), below the
// first-run panels that come before it.
dt::bot::RegisterRule rateUs(65, "rate-us prompt", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!gm || !Shown(gm->rateUsPanel)) return false;
  bot.Tap(Child(gm->rateUsPanel, "LaterButton"), "rate-us prompt: later");
  return true;
});
}  // namespace
