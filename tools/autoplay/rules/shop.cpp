// The garage and the gift for the bot. A full gift bar after a win opens a closed gift: the bot taps
// it open and takes what it holds (the first gift is the yellow cab, handed over at once). When the
// home screen refuses a level for want of a vehicle (the cab, a truck), the bot goes to the garage,
// picks the vehicle if it owns it (or buys it if it must and can) and drives it.
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/economy/BuyButtonAction.h"
#include "game/economy/CarShop.h"
#include "game/flow/GameManger.h"
#include "game/orders/OrderMassageHandler.h"
#include "tools/autoplay/BotRules.h"

namespace {
constexpr int kCab = 2;  // the yellow cab's place in the catalogue
bool Shown(const dt::Handle<dt::GameObject>& go) { return go && go->activeInHierarchy(); }

// The vehicle the home screen asked for (a catalogue index), -1 when none; cleared once it is driven
// or out of reach.
int wanted = -1;
bool messageShown = false;
bool triedBuying = false;  // a purchase was tapped; still locked on the next look means too few coins

// Which vehicle a restriction message asks for: the cab by name, a truck by type (an owned one
// first, since the bot buys only what it must).
int WantedBy(const std::string& message, const GameManger& gm, const CarShop& shop) {
  if (message.find("YELLOW CAB") != std::string::npos) return kCab;
  if (message.find("TRUCK") == std::string::npos) return -1;
  int locked = -1;
  for (size_t i = 0; i < gm.vehicleModels.size(); ++i) {
    if (gm.vehicleModels[i].VehicleType != VehicleTypes::TRUCK) continue;
    BuyButtonAction* b = shop.ButtonOf(int(i));
    if (b && !b->lockButton->activeSelf()) return int(i);
    if (locked < 0 && !gm.vehicleModels[i].isOnGift) locked = int(i);
  }
  return locked;
}

// Over the win screen (30) and the order board (50): the gift screens cover everything else.
dt::bot::RegisterRule giftRule(60, "gift", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  if (!gm) return false;
  if (Shown(gm->tapToOpenRewardPanel)) {
    bot.Tap(gm->tapToOpenRewardPanel.Get(), "gift: tapping it open");
    return true;
  }
  if (Shown(gm->claimGiftPanel)) {
    for (const auto* claim : {&gm->simpleClaimRewardButton, &gm->claimRewardButton, &gm->coinClaimRewardButton})
      if (Shown(*claim) && bot.Tap(claim->Get(), "gift: taking it")) return true;
    return true;  // the buttons are on their way
  }
  // The bar fills for a second and a half before the claim panel replaces the win screen.
  CarShop* shop = CarShop::instance;
  return shop && Shown(shop->carClaimPanel);
});

// Over the order board (50): the restriction message shows over the home screen.
dt::bot::RegisterRule vehicleRule(55, "garage: the required vehicle", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  CarShop* shop = CarShop::instance;
  if (!gm || !shop) return false;
  if (shop->restrictedButtonDisplay) {
    // Only a message that has just come up: it stays a few seconds after the vehicle is on its way.
    dt::Transform* holder = shop->restrictedButtonDisplay->transform().parent();
    bool shown = holder && holder->gameObject().activeInHierarchy() &&
                 shop->restrictedButtonDisplay->text.rfind("REQUIRED", 0) == 0;
    if (shown && !messageShown) {
      wanted = WantedBy(shop->restrictedButtonDisplay->text, *gm, *shop);
      triedBuying = false;
    }
    messageShown = shown;
  }
  if (wanted < 0) {
    // Nothing else to do in the garage (a purchase the balance did not cover leaves it open).
    dt::Transform* back = Shown(shop->shopPanel) ? shop->shopPanel->transform().Find("TopBar/BackButton") : nullptr;
    return back && bot.Tap(&back->gameObject(), "garage: back home");
  }
  BuyButtonAction* car = shop->ButtonOf(wanted);
  if (!car) return false;  // the garage builds its buttons a second after the scene starts
  const std::string name = gm->vehicleModels[size_t(wanted)].vehicle.name();
  if (triedBuying && !car->lockButton->activeSelf() && !Shown(shop->shopPanel)) {
    // Bought and driven. Back only if the home screen offers no way to start a level.
    OrderMassageHandler* board = OrderMassageHandler::instance;
    if (Shown(gm->fullPlayButton) || (board && Shown(board->om_Parent))) {
      wanted = -1;
      triedBuying = false;
      return false;
    }
  }
  if (!Shown(shop->shopPanel)) {
    if (Shown(gm->menuPanel) && gm->carShopButton)
      return bot.Tap(gm->carShopButton.Get(), "home: opening the garage for " + name) || true;
    return false;
  }
  // In the garage: the vehicle's tab, then the vehicle.
  size_t tab = size_t(gm->vehicleModels[size_t(wanted)].VehicleType);
  if (tab < shop->buttonPanelPairs.size() && !Shown(shop->buttonPanelPairs[tab].panel))
    return bot.Tap(&shop->buttonPanelPairs[tab].button->gameObject(), "garage: the " + name + "'s tab") || true;
  if (Shown(car->lockButton)) {
    if (triedBuying) {
      dt::Debug::LogWarning("bot: too few coins for " + name);
      wanted = -1;  // the balance did not cover it: nothing more to do here
      triedBuying = false;
      return true;
    }
    if (Shown(shop->globalBuyButton)) {
      // The purchase drives the vehicle and closes the garage; the bot comes back once to press
      // DRIVE, which also brings the order board back.
      if (bot.Tap(shop->globalBuyButton.Get(), "garage: buying " + name)) triedBuying = true;
      return true;
    }
    return bot.Tap(car->lockButton.Get(), "garage: looking at " + name) || true;
  }
  if (Shown(shop->driveButton) && Shown(car->selectImage)) {
    if (bot.Tap(shop->driveButton.Get(), "garage: driving " + name)) {
      wanted = -1;
      triedBuying = false;
    }
    return true;
  }
  return bot.Tap(&car->gameObject(), "garage: picking " + name) || true;
});
}  // namespace
