#pragma once
// One order card on the order board: its order (job, price, type, customer, position), its look by
// order type, and the handlers of its controls. The board fills and restyles it; the card hands
// acceptance and removal back to the board. Widgets and sprites come from the card template.
#include <string>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/flow/GameEnums.h"

class TutorialHighlight;  // the tutorial's dimmed screen with a hole around one control

class OrderButton : public dt::Component {
 public:
  OrderType orderType = OrderType::SIMPLE;
  dt::Handle<dt::Image> passengerImage;
  dt::Handle<dt::Image> pickUpImage;  // the job picture, or the offered vehicle's logo
  dt::Handle<dt::Text> displayOrderInfo, displayPrice, nameDisplay, orderTypeDisplay;
  std::string passengerName;
  dt::Handle<dt::GameObject> hand;                 // switched by the tutorial
  dt::Handle<TutorialHighlight> tutorialHighlight;  // switched by the tutorial
  dt::Handle<dt::Image> banner;
  dt::SpritePtr rareSpriteBanner, vipSpriteBanner;
  int btnID = 0;  // position on the board, 0 at the top
  PickUpTypes orderPikup = PickUpTypes::NONE;
  int orderPrice = 0;
  dt::SpritePtr passengerSprite, pickupSprite;
  dt::Handle<dt::GameObject> normalAcceptBtn;    // carries the free accept button
  dt::Handle<dt::GameObject> rewardedAcceptBtn;  // carries the accept-after-ad button
  dt::Handle<dt::GameObject> rewardedChangeCarBtn, needVehicle;
  dt::Handle<dt::Text> requiredVehicleText;
  int requiredVehicleIndex = 0;  // catalogue index of the vehicle the change control offers
  dt::Handle<dt::Image> orderCover;  // the background; an animator on its object plays the reveal
  dt::SpritePtr normalCover, premiumCover, rareCover, customOrderCover;
  dt::Handle<dt::Image> priceCover;
  dt::SpritePtr normalPriceCover, premiumPriceCover, rarePriceCover;

  // Stores the values and refreshes the display.
  void AssignValues(dt::SpritePtr _PassengerSprite, PickUpTypes _orderPikup, int _OrderPrice,
                    dt::SpritePtr _pickUpSprite, int _BtnID, OrderType _orderType);
  void AssignName(const std::string& _name);
  void UpdateUI();
  // The look of the order type: covers, which accept control shows, type colour, banner. An
  // unknown type changes nothing.
  void CheckOrderType();

  // The free accept control: starts the level and hands the card to the board.
  void ActionFree();
  // The accept-after-ad control: the same acceptance, only once the ad facade grants the reward.
  void Action();
  // The change-vehicle control: the offered vehicle is put in place at once, then the ad is asked for.
  void RewardedChangeVehicleAction();
  void ChangeCar();
  void Decline();
  // The button sound only, and the VIP or SIMPLE look. Nothing calls or binds them yet: kept for
  // card controls that a later screen may bind.
  void RewardedAction();
  void PremiumController(bool flag);

  // The yellow of the VIP and rare type labels (255, 235, 4).
  static constexpr dt::Color kPremiumColor{1.0f, 0.92156863f, 0.015686275f, 1.0f};

 private:
  void Accept();
};

// The enumeration's own spelling of a job ("FOOD", ..., "NONE" for anything else).
const char* PickUpName(PickUpTypes type);
