// The bot meets the ad screens as a player does: it accepts the privacy popup, closes the
// no-internet panel, and waits out a full-screen ad until its close button shows. A rewarded ad is
// watched until the button reads CLOSE (before that it only skips, without the reward).
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "game/ads/AdsHandler.h"
#include "game/ads/HouseAdNetwork.h"
#include "tools/autoplay/BotRules.h"

namespace {
bool Shown(const dt::Handle<dt::GameObject>& go) { return go && go->activeInHierarchy(); }

const dt::GameObject* Child(const dt::Handle<dt::GameObject>& panel, const char* path) {
  if (!panel) return nullptr;
  dt::Transform* t = panel->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

dt::bot::RegisterRule adsRule(90, "ads", [](dt::bot::BotActions& bot) {
  if (house_ads::AdNetwork* net = house_ads::AdNetwork::instance; net && Shown(net->views.fullScreen)) {
    const auto& v = net->views;
    bool closable = Shown(v.closeButton) && (!v.closeLabel || v.closeLabel->text == "CLOSE");
    if (closable) bot.Tap(v.closeButton.Get(), "ad: closing it");
    return true;  // watching: nothing under the ad can be reached
  }
  AdsHandler* ads = AdsHandler::Instance;
  if (!ads) return false;
  if (Shown(ads->privacyPolicy)) {
    bot.Tap(Child(ads->privacyPolicy, "Card/AcceptButton"), "privacy popup: accepting");
    return true;
  }
  if (Shown(ads->noInternet)) {
    bot.Tap(Child(ads->noInternet, "Card/CloseButton"), "no internet: closing the panel");
    return true;
  }
  return false;
});
}  // namespace
