// The garage and the gift for the bot. A full gift bar after a win opens a closed gift: the bot taps
// it open and takes what it holds (the first gift is the yellow cab, handed over at once). When the
// home screen refuses a level for want of the cab, the bot goes to the garage, buys the cab if it can
// (or picks it if it owns it) and drives it.
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/economy/BuyButtonAction.h"
#include "game/economy/CarShop.h"
#include "game/flow/GameManger.h"
#include "game/orders/OrderMassageHandler.h"
#include "tools/autoplay/BotRules.h"

namespace {
bool Shown(const dt::Handle<dt::GameObject>& go) { return go && go->activeInHierarchy(); }

constexpr int kCab = 2;  // the yellow cab's place in the catalogue
bool wantCab = false;    // the home screen asked for the cab; cleared once it is driven or out of reach
bool messageShown = false;
bool triedBuying = false;  // a purchase was tapped; still locked on the next look means too few coins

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
dt::bot::RegisterRule cabRule(55, "garage: the cab", [](dt::bot::BotActions& bot) {
  GameManger* gm = GameManger::instance;
  CarShop* shop = CarShop::instance;
  if (!gm || !shop) return false;
  if (shop->restrictedButtonDisplay) {
    // Only a message that has just come up: it stays a few seconds after the cab is on its way.
    dt::Transform* holder = shop->restrictedButtonDisplay->transform().parent();
    bool shown = holder && holder->gameObject().activeInHierarchy() &&
                 shop->restrictedButtonDisplay->text.find("YELLOW CAB") != std::string::npos;
    if (shown && !messageShown) wantCab = true;
    messageShown = shown;
  }
  if (!wantCab) {
    // Nothing else to do in the garage (a purchase the balance did not cover leaves it open).
    dt::Transform* back = Shown(shop->shopPanel) ? shop->shopPanel->transform().Find("TopBar/BackButton") : nullptr;
    return back && bot.Tap(&back->gameObject(), "garage: back home");
  }
  BuyButtonAction* cab = shop->ButtonOf(kCab);
  if (!cab) return false;  // the garage builds its buttons a second after the scene starts
  if (triedBuying && !cab->lockButton->activeSelf() && !Shown(shop->shopPanel)) {
    // Bought and driven. Back only if the home screen offers no way to start a level.
    OrderMassageHandler* board = OrderMassageHandler::instance;
    if (Shown(gm->fullPlayButton) || (board && Shown(board->om_Parent))) {
      wantCab = triedBuying = false;
      return false;
    }
  }
  if (!Shown(shop->shopPanel)) {
    if (Shown(gm->menuPanel) && gm->carShopButton) return bot.Tap(gm->carShopButton.Get(), "home: opening the garage for the cab") || true;
    return false;
  }
  // In the garage: the cars' tab, then the cab.
  if (shop->buttonPanelPairs.size() > 1 && !Shown(shop->buttonPanelPairs[1].panel))
    return bot.Tap(&shop->buttonPanelPairs[1].button->gameObject(), "garage: the cars") || true;
  if (Shown(cab->lockButton)) {
    if (triedBuying) {
      wantCab = triedBuying = false;  // the balance did not cover it: nothing more to do here
      return true;
    }
    if (Shown(shop->globalBuyButton)) {
      // The purchase drives the cab and closes the garage; the bot comes back once to press DRIVE,
      // which also brings the order board back.
      if (bot.Tap(shop->globalBuyButton.Get(), "garage: buying the cab")) triedBuying = true;
      return true;
    }
    return bot.Tap(cab->lockButton.Get(), "garage: looking at the cab") || true;
  }
  if (Shown(shop->driveButton) && Shown(cab->selectImage)) {
    if (bot.Tap(shop->driveButton.Get(), "garage: driving the cab")) wantCab = triedBuying = false;
    return true;
  }
  return bot.Tap(&cab->gameObject(), "garage: picking the cab") || true;
});
}  // namespace
