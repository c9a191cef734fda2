/*
 * Fills one order card's widgets from its stored order, styles them by order type, and turns
 * presses into calls on the game controller, the ad facade and the order board. AssignValues
 * stores the order and runs UpdateUI, which ends in CheckOrderType. The free control reaches
 * Accept directly, while the two ad controls reach the same Accept from the reward callback.
 * Accept starts the level first and only then hands the card to the board. Decline names the card
 * by btnID, so that number must match the card's current position on the board.
 */
#include "game/orders/OrderButton.h"

#include "engine/core/Log.h"
#include "game/ads/AdsHandler.h"
#include "game/driving/Car_Random.h"
#include "game/flow/GameManger.h"
#include "game/flow/SoundManager.h"
#include "game/orders/OrderMassageHandler.h"
#include "game/progression/TutorialController.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void ButtonSound() {
  SoundManager::instance->PlayButtonSound();
}
}  // namespace

const char* PickUpName(PickUpTypes type) {
  switch (type) {
    case PickUpTypes::FOOD: return "FOOD";
    case PickUpTypes::CARGO: return "CARGO";
    case PickUpTypes::UBER: return "RIDE";  // players read the job, not a brand
    case PickUpTypes::FURNITURE: return "FURNITURE";
    default: return "NONE";
  }
}

void OrderButton::AssignValues(SpritePtr _PassengerSprite, PickUpTypes _orderPikup, int _OrderPrice,
                               SpritePtr _pickUpSprite, int _BtnID, OrderType _orderType) {
  passengerSprite = std::move(_PassengerSprite);
  orderPikup = _orderPikup;
  orderPrice = _OrderPrice;
  pickupSprite = std::move(_pickUpSprite);
  btnID = _BtnID;
  orderType = _orderType;
  UpdateUI();
}

void OrderButton::AssignName(const std::string& _name) {
  passengerName = _name;
  if (nameDisplay) nameDisplay->text = passengerName;
}

// Copies the fields to whichever widgets are set. Code that changes orderType, orderPrice or
// orderPikup directly, as the board does after sorting, must call this for the card to show it.
void OrderButton::UpdateUI() {
  if (displayOrderInfo) displayOrderInfo->text = PickUpName(orderPikup);
  if (displayPrice) displayPrice->text = std::to_string(orderPrice);
  if (passengerImage) passengerImage->sprite = passengerSprite;
  if (pickUpImage) pickUpImage->sprite = pickupSprite;
  if (orderTypeDisplay) {
    switch (orderType) {
      case OrderType::SIMPLE: orderTypeDisplay->text = "SIMPLE"; break;
      case OrderType::VIP: orderTypeDisplay->text = "VIP"; break;
      case OrderType::VIP_RARE: orderTypeDisplay->text = "RARE"; break;
      default: orderTypeDisplay->text = std::to_string(int(orderType)); break;
    }
  }
  // Restyling resets the covers and both accept controls, so changes for an unsuitable vehicle
  // have to be applied after this call.
  CheckOrderType();
}

void OrderButton::CheckOrderType() {
  // Shows exactly one of the two accept controls, chosen by `free`. A null `flag` hides the banner
  // object; a non-null one supplies its sprite and shows it.
  auto style = [this](const SpritePtr& cover, const SpritePtr& price, bool free, Color colour, const SpritePtr* flag) {
    if (orderCover) orderCover->sprite = cover;
    if (priceCover) priceCover->sprite = price;
    Show(normalAcceptBtn, free);
    Show(rewardedAcceptBtn, !free);
    if (orderTypeDisplay) orderTypeDisplay->color = colour;
    if (banner) {
      if (flag) banner->sprite = *flag;
      banner->gameObject().SetActive(flag != nullptr);
    }
  };
  switch (orderType) {
    case OrderType::SIMPLE: style(normalCover, normalPriceCover, true, Color{1, 1, 1, 1}, nullptr); break;
    case OrderType::VIP: style(premiumCover, premiumPriceCover, false, kPremiumColor, &vipSpriteBanner); break;
    case OrderType::VIP_RARE: style(rareCover, rarePriceCover, false, kPremiumColor, &rareSpriteBanner); break;
    default: break;
  }
}

// Leaves orderType, the type label and the banner alone, so a later UpdateUI puts back the look of
// the stored type.
void OrderButton::PremiumController(bool flag) {
  if (orderCover) orderCover->sprite = flag ? premiumCover : normalCover;
  if (priceCover) priceCover->sprite = flag ? premiumPriceCover : normalPriceCover;
  Show(normalAcceptBtn, !flag);
  Show(rewardedAcceptBtn, flag);
}

void OrderButton::Accept() {
  // Without a game controller the start is skipped and the card still goes to the board, whose
  // Action then returns without doing anything.
  GameManger* gm = GameManger::instance;
  // A level that refuses to start (another vehicle required, a broken vehicle) keeps the board: its
  // message tells the player what to do, and the card is still there afterwards.
  if (gm && !gm->Play()) {
    ButtonSound();
    return;
  }
  TutorialController* tc = TutorialController::instance;
  tc->StartCoroutine(tc->GuidController(4, 0, false));
  if (gm) Show(gm->gameplayHandPoint, true);
  if (OrderMassageHandler::instance)
    OrderMassageHandler::instance->Action(this);
  else
    Debug::LogError("OrderButton: no order board to accept the order");
  // The board may already have destroyed this card, so nothing after the hand-over reads its
  // members.
  ButtonSound();
}

void OrderButton::ActionFree() { Accept(); }

void OrderButton::Action() {
  if (!AdsHandler::Instance) {
    Debug::LogWarning("OrderButton: no ad facade, so the order cannot be accepted after an ad");
    return;
  }
  // The reward can arrive after the card is gone, for example when the board was refreshed, so the
  // callback holds a handle and tests it instead of using `this`.
  Handle<OrderButton> self(this);
  AdsHandler::Instance->ShowRewardedAds([self] {
    if (self) self->Accept();
  });
}

void OrderButton::RewardedChangeVehicleAction() {
  ButtonSound();
  ChangeCar();
}

void OrderButton::ChangeCar() {
  if (!AdsHandler::Instance) {
    Debug::LogWarning("OrderButton: no ad facade, so the vehicle cannot be changed after an ad");
    return;
  }
  // The vehicle changes only when the ad pays: an ad that pays nothing leaves it as it was.
  Handle<OrderButton> self(this);
  AdsHandler::Instance->ShowRewardedAds([self] {
    if (!self) return;
    if (Car_Random::instance)
      Car_Random::instance->ChangeCarTemporary(self->requiredVehicleIndex);
    else
      Debug::LogError("OrderButton: no vehicle placer to change the vehicle");
    // Acceptance has to follow the change, because the board's Action checks the job against the
    // current vehicle.
    self->Accept();
  });
}

void OrderButton::Decline() {
  ButtonSound();
  OrderMassageHandler::instance->DeclineOrder(btnID);
}

void OrderButton::RewardedAction() { ButtonSound(); }
