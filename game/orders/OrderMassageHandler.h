#pragma once
// The order board: a panel of order cards on the home screen of every normal level, and again during
// a level after a drop-off that leaves passengers to deliver. It draws the cards' kinds from the
// table of order kinds under the level restrictions, sorts them by a provisional price, gives the
// sorted positions their order types and prices, keeps the first card a job of the current vehicle,
// and carries out acceptance, declining and refreshing. One per scene, reached through `instance`.
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/scene/SceneInstance.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/flow/GameEnums.h"

class OrderButton;

class OrderMassageHandler : public dt::Component {
 public:
  // One order kind of the table.
  struct OrderData {
    dt::SpritePtr passengerSprite;  // overwritten with the drawn customer's portrait on each draw
    int orderPrice = 0;             // overwritten with the provisional price on each draw
    PickUpTypes pickUp = PickUpTypes::FOOD;
    dt::SpritePtr pickUpImage;
    OrderType orderType = OrderType::SIMPLE;  // reaches only cards at the fourth position or later

    // The provisional price of the job, inclusive ranges: FOOD 150-500, CARGO 250-755, UBER
    // 100-1000, FURNITURE 1000-3000, anything else 0.
    int GenerateOrderPrice() const;
    // Sets orderType for 0, 1 or 2; other numbers change nothing. Nothing calls it yet: the board
    // draws its order types itself.
    void OrderTypeGenerator(int OrderNo);
  };

  static inline dt::SceneInstance<OrderMassageHandler> instance;

  dt::Prefab orderMessageTemplate;  // one card; its root carries an OrderButton
  dt::Handle<dt::GameObject> om_Container;  // the cards' parent; without it no board is built
  dt::Handle<dt::GameObject> om_Parent;     // the board panel, shown and hidden as a whole
  std::vector<dt::Handle<dt::GameObject>> instantiatedOrder;  // in display order after sorting
  int scooterRestrictedLevelUpto = 4;  // below it only orderData entries 0 and 1 are drawn
  int truckRestrictedLevelUpto = 10;   // below it the last entry is not drawn
  int messageCanDisplayed = 3;         // cards of a new board
  int currentLevel = 0;                // "LevelProgress", read by Init
  std::vector<dt::Handle<dt::GameObject>> offAtDisplay;  // home-screen elements hidden with the board open
  dt::Handle<dt::Image> touchPad;
  std::vector<OrderData> orderData;  // entries 0 and 1 the early kinds, the last the truck kind
  dt::Handle<OrderButton> orderButton;  // the card accepted last
  // The orderData index drawn per card, one per card in the cards' order (sorted and removed with
  // them). Only DestroyMessages empties it, so a board filled again keeps each card's first draw.
  std::vector<int> _randomOrderIndex;
  int rareOrderChance = 30;        // a VIP_RARE card stays when the draw is at most this
  int rareOrderProbability = 100;  // exclusive upper bound of that draw

  void Awake() override;

  // Opens the board, except in a fuel level.
  void Init();
  void GetCurrentLevel();
  // Hides the touch pad, waits `_delay` seconds of real time (at least to the next frame), then
  // shows the board, making the cards when there are none and filling them all.
  dt::Routine DisplayOrders(float _delay);
  void AssignButtonValues();
  void SortingOrder();
  void FirstOrderRestriction(int massageIndex);
  void CheckRequiredVehicle(OrderButton* _OB);
  // The draw that removes a VIP_RARE card; true means remove. Other types are never removed.
  bool CheckProbability(OrderType orderType);
  // A card the current vehicle cannot do gets unusable accept controls (never usable again here).
  void AcceptButtonController(OrderButton* _orderBtn);
  // Nothing calls or binds it yet: kept for a scene control that a later screen may bind.
  bool ScooterLevelRestrictions() const;
  bool TruckLevelRestriction() const;  // logs "Truck is Restricted!" when true
  // Reveals the cards' covers one after another, each after the previous one's reveal (real time).
  dt::Routine OrderButtonAnimation();
  // Acceptance of a card, after its handler has started the level.
  void Action(OrderButton* _orderButton);
  void DeclineOrder(int _index);
  void CheckOrder();
  // A new board, except in a fuel level or after a win.
  void RefreshButton();
  void DestroyMessages();
  void Other_UI_Controller(bool flag);
  // "UNSUPPORTED VEHICLE" for 3 seconds. Nothing calls or binds it yet: kept for a scene control
  // that a later screen may bind.
  void RequiredVehicleMessage();

 private:
  OrderButton* CardAt(size_t position) const;
  // A card's order kind, within the level's restrictions.
  int DrawOrderKind();
  // The buy logo of catalogue model `index`, read from its template once and kept.
  dt::SpritePtr VehicleLogo(int index);
  std::vector<dt::SpritePtr> logos_;
  std::vector<bool> logoRead_;
};
