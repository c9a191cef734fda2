// The health screens for the bot: after a crash it declines the revive offer and retries from the
// fail screen; a vehicle without points is repaired, from the home screen or in the garage, before
// anything else.
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/economy/CarShop.h"
#include "game/flow/GameManger.h"
#include "tools/autoplay/BotRules.h"

namespace {
bool Shown(const dt::Handle<dt::GameObject>& go) { return go && go->activeInHierarchy(); }

const dt::GameObject* Child(const dt::Handle<dt::GameObject>& panel, const char* name) {
  dt::Transform* t = Shown(panel) ? panel->transform().Find(name) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

// Above the win and fail screens (30): the offer and the plain fail screen share the fail panel.
dt::bot::RegisterRule reviveOffer(36, "revive offer", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!gm || !Shown(gm->rivivePanel)) return false;
  bot.Tap(Child(gm->rivivePanel, "NoThanksButton"), "fail screen: declining the revive");
  return true;
});

dt::bot::RegisterRule failScreen(35, "fail screen", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!gm || !Shown(gm->failScreen)) return false;
  bot.Tap(Child(gm->failScreen, "RetryButton"), "fail screen: retrying the level");
  return true;
});

// Above the order cards (50), which a broken vehicle does not get, and below the rate-us prompt
// (55), which covers the button. While the button shows, play would only show the maintenance notice.
dt::bot::RegisterRule repair(52, "repair", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!gm || !Shown(gm->menuPanel) || !Shown(gm->maintenanceVehicleShopButton)) return false;
  bot.Tap(gm->maintenanceVehicleShopButton.Get(), "home: repairing the vehicle");
  return true;
});

// Over the garage's own rule (55): a vehicle in view without points has a repair button instead of
// its drive button, and nothing else in the garage goes on until it is repaired.
dt::bot::RegisterRule garageRepair(56, "garage repair", [](dt::bot::BotActions& bot) {
  CarShop* shop = CarShop::instance;
  if (!shop || !Shown(shop->shopPanel) || !shop->driveButton) return false;
  dt::Transform* panel = shop->driveButton->transform().parent();
  dt::Transform* repair = panel ? panel->Find("RepairHolder/RepairButton") : nullptr;
  if (!repair || !repair->gameObject().activeInHierarchy()) return false;
  bot.Tap(&repair->gameObject(), "garage: repairing the vehicle");
  return true;
});
}  // namespace
