#pragma once
// One vehicle button of the garage: knows its vehicle's catalogue index and price, shows whether the
// vehicle is locked, owned or driven, and handles pressing the vehicle or its lock, buying it with
// coins, unlocking a reward-ad vehicle and handing it over as a gift. Ownership lives only in the
// saved "UnlockCar{0}" keys; nothing is cached here.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

// A tab of the garage: its button, the button's two looks, and the panel it opens.
struct ButtonPanelPair {
  dt::Handle<dt::Button> button;
  dt::SpritePtr normalSprite, highlightedSprite;
  dt::Handle<dt::GameObject> panel;
};

class BuyButtonAction : public dt::Component {
 public:
  int buttonId = 0;  // catalogue index
  int price = 0;     // the catalogue's vehicleCost
  dt::Handle<dt::Text> priceTag;             // price or "REWARD AD"; shown only while locked
  dt::Handle<dt::GameObject> selectImage;    // green: driven, yellow: viewed (coloured by the shop)
  dt::Handle<dt::GameObject> lockButton;     // over the button while the vehicle is locked
  dt::Handle<dt::Image> carLogo;
  dt::Handle<dt::GameObject> hand;           // the tutorial's pointing hand on this button
  dt::Handle<dt::Component> tutorialHighlight;  // switched with the hand
  bool isRewardBuy = false;  // unlocked through the reward-ad control instead of coins

  void Awake() override;  // the tutorial's hand starts hidden

  // Stores id and price; catalogue indices above 4 take isRewardBuy from the record's onWatchAD.
  // Fills the price tag and the logo.
  void AssignID(int id, int _price);
  // Vehicle 0 is written as owned first. A locked vehicle shows lock and price and is (again)
  // appended to the shop's locked list.
  void CheckUnlock();
  // Owned ("UnlockCar{0}" holds 1); the price tag is shown exactly when not.
  bool CheckPurchased();
  // Owned and driven: the mark shows and the shop's buy controls hide. Otherwise the mark hides.
  bool CheckSelected();
  void HandController(bool flag);
  // Press of the vehicle: the shop views it.
  void OnSlection();
  // Press of the lock: the shop's buy (or reward-ad) control is bound to this vehicle and its price
  // and display model are shown.
  void UnlockSelect();
  // Reward-ad vehicles unlock at once; others pay the price if the balance covers it (and are then
  // driven), or nothing happens. Always: button sound, vibration, lock refresh.
  void OnClickBuy();
  void RewardBuySuccess();
  void OnReward() {}  // an empty hook, kept for the reward-ad control that a later screen may bind
  // The gift hand-over (daily reward, level-win gift): owned and made the driven vehicle through the
  // shop's drive control, whatever its health. The shop's locked list keeps it until the next load.
  void ClaimByMystery();
};
