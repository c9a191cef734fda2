// The audit's own bot rules, for the screens a straight run to three wins never opens: the pause
// screen, the garage's tabs, the settings panel, and a crash (the revive offer and the fail screen).
// Each is visited once, from level 2 on (the tutorial's first level stays as a new player meets it),
// and left again once the audit has measured what it shows. They only act while an audit runs.
#include <string>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Button.h"
#include "game/economy/CarShop.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderMassageHandler.h"
#include "tools/autoplay/BotRules.h"
#include "tools/ui_audit/UiAudit.h"

namespace {
bool Shown(const dt::Handle<dt::GameObject>& go) { return go && go->activeInHierarchy(); }
bool Shown(const dt::GameObject* go) { return go && go->activeInHierarchy(); }

const dt::GameObject* Child(const dt::GameObject* panel, const char* path) {
  dt::Transform* t = panel ? panel->transform().Find(path) : nullptr;
  return t ? &t->gameObject() : nullptr;
}

bool PastTutorial() { return dt::PlayerPrefs::GetInt(SavedKeys::LevelProgress, 0) >= 2; }

bool BoardShown() {
  OrderMassageHandler* board = OrderMassageHandler::instance;
  return board && Shown(board->om_Parent);
}

// Above driving (40): pause once while driving, and resume when the pause screen is measured.
enum class Visit { Due, Open, Done };
Visit pauseVisit = Visit::Due;
dt::bot::RegisterRule pauseRule(45, "audit: pause", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!dt::audit::Running() || !gm || pauseVisit == Visit::Done) return false;
  if (Shown(gm->levelPausePanel)) {
    pauseVisit = Visit::Open;
    if (dt::audit::CurrentScreenMeasured())
      if (bot.Tap(Child(gm->levelPausePanel.Get(), "ResumeButton"), "audit: leaving the pause screen"))
        pauseVisit = Visit::Done;
    return true;
  }
  if (pauseVisit == Visit::Open) pauseVisit = Visit::Done;  // it closed some other way
  if (gm->gameStatus != GameStaus::Gameplay || !PastTutorial() || BoardShown() || !dt::audit::CurrentScreenMeasured())
    return false;
  return bot.Tap(Child(gm->gameplayPanel.Get(), "PauseButton"), "audit: pausing to look at the pause screen");
});

// Over the garage's and the repair rules (55, 56): every tab once, then back home.
Visit garageVisit = Visit::Due;
size_t nextTab = 0;
dt::bot::RegisterRule garageRule(58, "audit: garage", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  CarShop* shop = CarShop::instance;
  if (!dt::audit::Running() || !gm || !shop || garageVisit == Visit::Done) return false;
  if (!Shown(shop->shopPanel)) {
    if (garageVisit == Visit::Open) {
      garageVisit = Visit::Done;
      return false;
    }
    if (!Shown(gm->menuPanel) || BoardShown() || !PastTutorial() || !dt::audit::CurrentScreenMeasured()) return false;
    if (shop->buttonPanelPairs.empty()) return false;  // the garage builds its buttons a second after the start
    return bot.Tap(gm->carShopButton.Get(), "audit: opening the garage");
  }
  garageVisit = Visit::Open;
  if (!dt::audit::CurrentScreenMeasured() || bot.Waiting()) return true;
  while (nextTab < shop->buttonPanelPairs.size()) {
    const ButtonPanelPair& tab = shop->buttonPanelPairs[nextTab];
    if (!tab.button || Shown(tab.panel)) {
      ++nextTab;  // on show (and measured): the next one
      continue;
    }
    bot.Tap(&tab.button->gameObject(), "audit: the garage tab " + std::to_string(nextTab + 1));
    return true;
  }
  bot.Tap(Child(shop->shopPanel.Get(), "TopBar/BackButton"), "audit: leaving the garage");
  return true;
});
}  // namespace

namespace {
// Over the garage visit (58): the settings panel once, opened from the home screen's corner.
Visit settingsVisit = Visit::Due;
dt::bot::RegisterRule settingsRule(59, "audit: settings", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!dt::audit::Running() || !gm || settingsVisit == Visit::Done || !gm->menuPanel) return false;
  dt::Transform* canvas = gm->menuPanel->transform().parent();
  const dt::GameObject* panel = Child(canvas ? &canvas->gameObject() : nullptr, "SettingsPanel");
  if (Shown(panel)) {
    settingsVisit = Visit::Open;
    if (dt::audit::CurrentScreenMeasured()) bot.Tap(Child(panel, "CloseButton"), "audit: closing the settings");
    return true;
  }
  if (settingsVisit == Visit::Open) {
    settingsVisit = Visit::Done;
    return false;
  }
  if (!Shown(gm->menuPanel) || BoardShown() || !PastTutorial() || !dt::audit::CurrentScreenMeasured()) return false;
  return bot.Tap(Child(gm->menuPanel.Get(), "PrivacyButton"), "audit: opening the settings");
});
}  // namespace

namespace {
// Over the bot's careful driving (45): once the pause screen has been seen, drive on into the
// crossing traffic a single time, so the revive offer and the fail screen are measured too. The bot's
// own rules then decline the offer and retry the level. A level with nothing in the way is simply won,
// and the next one tried.
Visit crashVisit = Visit::Due;
dt::bot::RegisterRule crashRule(46, "audit: crash", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!dt::audit::Running() || !gm || pauseVisit != Visit::Done || crashVisit == Visit::Done) return false;
  if (Shown(gm->rivivePanel) || Shown(gm->failScreen)) {
    crashVisit = Visit::Done;  // crashed: the bot goes on as ever
    return false;
  }
  if (gm->gameStatus != GameStaus::Gameplay || BoardShown() || !gm->touchpad) return false;
  crashVisit = Visit::Open;
  return bot.Hold(&gm->touchpad->gameObject(), "audit: driving on through the traffic");
});
}  // namespace
