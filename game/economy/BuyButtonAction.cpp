/*
 * Keeps one garage button in step with the saved unlock flags and passes its presses on to the
 * shop. AssignID has to run first, because the other methods work from the stored id, price and
 * reward flag. A press on the vehicle goes to CarShop::CheckVehicleStatus; a press on the lock
 * goes through UnlockSelect, which rebinds the shop's shared buy controls so that their next click
 * lands in OnClickBuy here. Payment by coins or by ad ends in CarShop::HandOver, which writes the
 * flag that the following CheckUnlock reads.
 */
#include "game/economy/BuyButtonAction.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/AdsHandler.h"
#include "game/driving/BreakLight.h"
#include "game/economy/CarShop.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/flow/SoundManager.h"
#include "game/progression/TutorialController.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
bool Owned(int id) { return PlayerPrefs::GetInt(SavedKeys::UnlockCar(id)) == 1; }
void ButtonSound() {
  SoundManager::instance->PlayButtonSound();
}
}  // namespace

void BuyButtonAction::Awake() { HandController(false); }

void BuyButtonAction::AssignID(int id, int _price) {
  buttonId = id;
  price = _price;
  GameManger* gm = GameManger::instance;
  bool known = gm && id >= 0 && id < int(gm->vehicleModels.size());
  // An unknown id is logged but still stored, and the price tag is still filled; isRewardBuy then
  // keeps the value it had.
  if (!known) Debug::LogError(Format("BuyButtonAction: vehicle {0} is not in the catalogue", id));
  // The first five vehicles are sold for coins whatever their record says; the template decides.
  if (known && id > 4) isRewardBuy = gm->vehicleModels[size_t(id)].onWatchAD;
  if (priceTag) priceTag->text = isRewardBuy ? "REWARD AD" : std::to_string(price);
  CarShop* shop = CarShop::instance;
  if (carLogo && shop && id >= 0 && id < int(shop->displayModels.size()) && shop->displayModels[size_t(id)])
    if (auto* look = shop->displayModels[size_t(id)]->GetComponent<BreakLight>()) carLogo->sprite = look->carBuyLogo;
}

void BuyButtonAction::CheckUnlock() {
  if (buttonId == 0) PlayerPrefs::SetInt(SavedKeys::UnlockCar(0), 1);
  bool owned = Owned(buttonId);
  Show(lockButton, !owned);
  if (priceTag) priceTag->gameObject().SetActive(!owned);
  // True adds the id to the shop's locked list; an id already there is not added twice.
  if (!owned) CarShop::instance->HandleLockCars(true, buttonId);
}

bool BuyButtonAction::CheckPurchased() {
  bool owned = Owned(buttonId);
  if (priceTag) priceTag->gameObject().SetActive(!owned);
  return owned;
}

bool BuyButtonAction::CheckSelected() {
  if (PlayerPrefs::GetInt(SavedKeys::PlayerCar) == buttonId && Owned(buttonId)) {
    Show(selectImage, true);
    CarShop* shop = CarShop::instance;
    Show(shop->globalBuyButton, false);
    Show(shop->rewardAdBuyButton, false);
    return true;
  }
  Show(selectImage, false);
  return false;
}

void BuyButtonAction::HandController(bool flag) {
  Show(hand, flag);
  if (tutorialHighlight) tutorialHighlight->SetEnabled(flag);
}

void BuyButtonAction::OnSlection() {
  CarShop::instance->CheckVehicleStatus(this);
  ButtonSound();
  TutorialController* tc = TutorialController::instance;
  tc->StartCoroutine(tc->GuidController(3, 0, false));
}

void BuyButtonAction::UnlockSelect() {
  CarShop* shop = CarShop::instance;
  if (!shop) return;
  Handle<BuyButtonAction> self(this);
  auto buy = [self] {
    if (self) self->OnClickBuy();
  };
  Show(shop->globalBuyButton, !isRewardBuy);
  Show(shop->driveButton, false);
  // Both controls get the same callback, since OnClickBuy chooses between coins and ad by
  // isRewardBuy. BindControl drops the listener of the vehicle viewed before, so a click buys this
  // one only.
  shop->BindControl(shop->globalBuyButton, buy);
  Show(shop->rewardAdBuyButton, isRewardBuy);
  shop->BindControl(shop->rewardAdBuyButton, buy);
  // The price in the game's coins: the coin icon beside the number (a reward-ad vehicle costs none).
  if (shop->vehicleCostDispaly) shop->vehicleCostDispaly->text = isRewardBuy ? std::string("FREE WITH AN AD") : std::to_string(price);
  Show(shop->vehicleCostIcon, !isRewardBuy);
  GameManger::instance->LoadHealth(buttonId);
  shop->DisplayCarController(buttonId);
  shop->ShowHealth(buttonId);
  // The upgrade control and the speed belong to this vehicle, not to the one viewed before.
  shop->LoadUpgradeInfo(this);
}

void BuyButtonAction::OnClickBuy() {
  CarShop* shop = CarShop::instance;
  CoinSystem* coins = CoinSystem::instance;
  Handle<BuyButtonAction> self(this);
  if (isRewardBuy) {
    // Unlocked only when the rewarded ad pays out; an ad that pays nothing leaves it locked.
    if (AdsHandler::Instance) AdsHandler::Instance->ShowRewardedAds([self] {
        if (self) self->RewardBuySuccess();
      });
  } else if (coins && coins->checkAmount(price)) {
    // The coins go before the hand-over because HandOver ends with the save, which then comes
    // after both changes.
    coins->removeCoin(price, "vehicle");
    if (shop) shop->HandOver(buttonId, "purchase");
  } else if (shop) {
    shop->ShopObjective("NOT ENOUGH COINS", "FF0000");
  }
  // The calls above run shop and ad code, so the members are used further only if this button
  // still exists.
  if (!self) return;
  ButtonSound();
  SoundManager::instance->VibrateController(1);
  CheckUnlock();
}

// Refreshes the lock itself, because the refresh at the end of OnClickBuy may have run before the
// ad paid out.
void BuyButtonAction::RewardBuySuccess() {
  Debug::Log("Car Rewarded!");
  CarShop::instance->HandOver(buttonId, "reward_ad");
  CheckUnlock();
}

void BuyButtonAction::ClaimByMystery() {
  // Any word other than "purchase" and "reward_ad" takes HandOver's gift branch.
  CarShop::instance->HandOver(buttonId, "gift");
}
