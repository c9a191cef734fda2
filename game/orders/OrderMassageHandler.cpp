/*
 * Builds the order board, fills its cards and carries an accepted order into the level. Init reads
 * the level and starts DisplayOrders, which makes the cards if there are none and calls
 * AssignButtonValues; that draws a kind, price and customer per card and ends in SortingOrder,
 * where positions receive their final type and price. instantiatedOrder and _randomOrderIndex run
 * in parallel and must be sorted, erased and cleared together. Each card's btnID mirrors its
 * position, and CheckOrder restores this after a removal or opens a new board once the list is
 * empty.
 */
#include "game/orders/OrderMassageHandler.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "game/driving/BreakLight.h"
#include "game/driving/Car_Random.h"
#include "game/flow/GameManger.h"
#include "game/flow/ResumedOrder.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/BoxCargo.h"
#include "game/orders/FurnitureManager.h"
#include "game/orders/OrderButton.h"
#include "game/orders/PassengerBuilding.h"
#include "game/orders/PassengerController.h"
#include "game/progression/TutorialController.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
// Looks for the Button on the holder itself, and does nothing when the holder or the Button is
// absent.
void SetInteractable(const Handle<GameObject>& holder, bool on) {
  if (!holder) return;
  if (auto* button = holder->GetComponent<Button>()) button->interactable = on;
}
// Uses the vehicle type as an index, so vehicleData must be ordered like the enumeration. A
// negative value turns into a huge size_t and fails the same bounds test as one that is too large.
const GameManger::VehicleData* CurrentVehicleData(const GameManger& gm) {
  size_t type = size_t(gm.currentVehicle);
  if (type >= gm.vehicleData.size()) {
    Debug::LogError(Format("No vehicle data for vehicle type {0}", int(gm.currentVehicle)));
    return nullptr;
  }
  return &gm.vehicleData[type];
}
const char* VehicleName(VehicleTypes type) {
  switch (type) {
    case VehicleTypes::SCOOTER: return "SCOOTER";
    case VehicleTypes::CAR: return "CAR";
    case VehicleTypes::TRUCK: return "TRUCK";
  }
  return "CAR";
}
// Below the scooter level the board draws from the first two order kinds only.
constexpr int kScooterLevelKinds = 2;

// A card's customer, none drawn twice until every one has been (more cards than customers).
const GameManger::CharactersData* DrawCustomer(const std::vector<GameManger::CharactersData>& characters,
                                               std::vector<int>& used) {
  if (characters.empty()) return nullptr;
  // Clearing the list once everyone has been drawn also guarantees that the loop below ends, since
  // at least one index is then free. With 3 customers and 4 cards, the fourth draw starts over and
  // may pick any of the three.
  if (used.size() >= characters.size()) used.clear();
  int c;
  do c = Random::Range(0, int(characters.size()));
  while (std::find(used.begin(), used.end(), c) != used.end());
  used.push_back(c);
  return &characters[size_t(c)];
}
}  // namespace

// ---------------------------------------------------------------- order kinds

int OrderMassageHandler::OrderData::GenerateOrderPrice() const {
  switch (pickUp) {
    case PickUpTypes::FOOD: return Random::Range(150, 501);
    case PickUpTypes::CARGO: return Random::Range(250, 756);
    case PickUpTypes::UBER: return Random::Range(100, 1001);
    case PickUpTypes::FURNITURE: return Random::Range(1000, 3001);
    default: return 0;
  }
}

void OrderMassageHandler::OrderData::OrderTypeGenerator(int OrderNo) {
  if (OrderNo >= 0 && OrderNo <= 2) orderType = OrderType(OrderNo);
}

// ---------------------------------------------------------------- lifecycle

void OrderMassageHandler::Awake() { instance.Claim(this); }

// Gives null for a position past the end, a destroyed card or a card without an OrderButton, so
// callers test a single result.
OrderButton* OrderMassageHandler::CardAt(size_t position) const {
  if (position >= instantiatedOrder.size() || !instantiatedOrder[position]) return nullptr;
  return instantiatedOrder[position]->GetComponent<OrderButton>();
}

// ---------------------------------------------------------------- opening the board

void OrderMassageHandler::Init() {
  GameManger* gm = GameManger::instance;
  if (gm && gm->levelState == LevelState::Fuelling) return;
  GetCurrentLevel();
  StartCoroutine(DisplayOrders(0));
}

void OrderMassageHandler::GetCurrentLevel() {
  if (GameManger::instance) touchPad = GameManger::instance->touchpad;
  // DisplayOrders does not read the level itself, so a board reopened through CheckOrder applies
  // its restrictions with the value stored here last.
  currentLevel = PlayerPrefs::GetInt(SavedKeys::LevelProgress);
}

Routine OrderMassageHandler::DisplayOrders(float _delay) {
  if (!om_Container) co_return;
  if (touchPad) touchPad->gameObject().SetActive(false);
  // Even a board asked for at once waits for the next frame: by then every controller of a freshly
  // loaded scene has started, the vehicle placer included, so the cards see the vehicle in use.
  co_await WaitForSecondsRealtime(_delay);
  Show(om_Parent, true);
  if (GameManger::instance) Show(GameManger::instance->fullPlayButton, false);
  // Existing cards are reused and only filled again; new ones are made just for an empty list.
  if (instantiatedOrder.empty()) {
    if (!orderMessageTemplate) {
      Debug::LogError("The order board has no card template: no cards are made");
    } else {
      World& world = gameObject().world();
      for (int i = 0; i < messageCanDisplayed; ++i)
        instantiatedOrder.emplace_back(world.Instantiate(orderMessageTemplate, &om_Container->transform()));
    }
  }
  AssignButtonValues();
  Other_UI_Controller(false);
  // Comes last because a kept order can only be resumed on cards that are already filled and
  // sorted.
  resumed_order::ResumeOnBoard(*this);
}

// Returns an index into orderData. The upper bound of Random::Range is exclusive: with 4 kinds, a
// level below truckRestrictedLevelUpto draws 0 to 2, and a later level 0 to 3.
int OrderMassageHandler::DrawOrderKind() {
  if (currentLevel < scooterRestrictedLevelUpto) {
    Debug::Log("Level Restrriction Applied to the Orders Massages");
    return Random::Range(0, kScooterLevelKinds);
  }
  int kinds = int(orderData.size());
  if (TruckLevelRestriction()) --kinds;  // the last kind waits for the truck levels
  return Random::Range(0, kinds);
}

void OrderMassageHandler::AssignButtonValues() {
  GameManger* gm = GameManger::instance;
  if (!gm) {
    Debug::LogError("The order board needs the game controller to fill its cards");
    return;
  }
  // Two entries are the minimum because the scooter-level draw may return index 1 whatever the
  // table's size, and because the truck restriction takes one entry away and must leave something
  // to draw.
  if (orderData.size() < 2) {
    Debug::LogError(Format("The order board needs at least two order kinds, it has {0}", orderData.size()));
    return;
  }
  const auto& characters = gm->passengersCharacters;
  if (!characters.empty() && characters.size() < instantiatedOrder.size())
    Debug::LogWarning(Format("{0} customers for {1} cards: some cards share a customer", characters.size(),
                             instantiatedOrder.size()));
  std::vector<int> used;
  for (size_t i = 0; i < instantiatedOrder.size(); ++i) {
    const int draw = DrawOrderKind();
    // A card filled again keeps its first draw; the list holds exactly one draw per card.
    if (i >= _randomOrderIndex.size()) _randomOrderIndex.push_back(draw);
    // Cards with the same draw share this entry, and each overwrites its price and portrait. That
    // works because the values are handed to the card before the next card is processed.
    OrderData& entry = orderData[size_t(_randomOrderIndex[i])];
    entry.orderPrice = entry.GenerateOrderPrice();

    const GameManger::CharactersData* customer = DrawCustomer(characters, used);
    if (customer)
      entry.passengerSprite = customer->profilePic;
    else
      Debug::LogWarning("No customer characters: the order cards have no customer");

    OrderButton* card = CardAt(i);
    if (!card) {
      Debug::LogError(Format("Order card {0} has no OrderButton", i));
      continue;
    }
    card->AssignName(customer ? customer->name : std::string());
    card->AssignValues(entry.passengerSprite, entry.pickUp, entry.orderPrice, entry.pickUpImage, int(i), entry.orderType);
    // Judges the job as drawn, before sorting. FirstOrderRestriction may later give the first card
    // another job and enable its free control again.
    AcceptButtonController(card);
  }
  SortingOrder();
}

// Only ever disables: a card that passes the check is left as it is, and so is every card when the
// current vehicle has no data.
void OrderMassageHandler::AcceptButtonController(OrderButton* _orderBtn) {
  GameManger* gm = GameManger::instance;
  const GameManger::VehicleData* vehicle = gm ? CurrentVehicleData(*gm) : nullptr;
  if (!_orderBtn || !vehicle || vehicle->Check(_orderBtn->orderPikup)) return;
  Debug::Log("Order Accept Button is Deactivated!.....");
  SetInteractable(_orderBtn->normalAcceptBtn, false);
  SetInteractable(_orderBtn->rewardedAcceptBtn, false);
}

void OrderMassageHandler::SortingOrder() {
  // Each card keeps its own draw: the two lists are sorted together, so a later removal by position
  // takes the right entry from both.
  struct Card {
    Handle<GameObject> card;
    float price;
    int draw;
  };
  std::vector<Card> cards;
  for (size_t i = 0; i < instantiatedOrder.size(); ++i) {
    OrderButton* card = CardAt(i);
    // A card without a draw is marked -1. It is left out of `draws`, and the size comparison below
    // then keeps the old index list instead of storing a shorter one that no longer lines up.
    int draw = i < _randomOrderIndex.size() ? _randomOrderIndex[i] : -1;
    cards.push_back({instantiatedOrder[i], card ? float(card->orderPrice) : 0.0f, draw});
  }
  // The stable sort keeps cards of equal price in their earlier order. A card without an
  // OrderButton counts as price 0 and moves to the front.
  std::stable_sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) { return a.price < b.price; });
  instantiatedOrder.clear();
  std::vector<int> draws;
  for (size_t k = 0; k < cards.size(); ++k) {
    if (cards[k].card) cards[k].card->transform().SetSiblingIndex(int(k));
    instantiatedOrder.push_back(cards[k].card);
    if (cards[k].draw >= 0) draws.push_back(cards[k].draw);
  }
  if (draws.size() == instantiatedOrder.size()) _randomOrderIndex = std::move(draws);

  // Must precede the loop below, since CheckRequiredVehicle judges the first card by the job set
  // here.
  FirstOrderRestriction(0);
  StartCoroutine(OrderButtonAnimation());

  // The provisional price decides only the position of the first three cards. Provisional prices
  // 900, 300 and 450 sort to 300, 450 and 900, and those cards then get 500-700, 1000-1299 and
  // 1500-1999. The ranges do not overlap, so the shown prices still rise down the board.
  static const struct {
    OrderType type;
    int low, high;  // inclusive
  } kPositions[] = {{OrderType::SIMPLE, 500, 700}, {OrderType::VIP, 1000, 1299}, {OrderType::VIP_RARE, 1500, 1999}};
  // The bound is read again after a removal, so removing the last card ends the walk.
  for (size_t k = 0; k < instantiatedOrder.size(); ++k) {
    OrderButton* card = CardAt(k);
    if (!card) continue;
    // Set before the removal draw, because Decline passes btnID to DeclineOrder as the position to
    // erase.
    card->btnID = int(k);
    if (k < 3) {
      card->orderType = kPositions[k].type;
      card->orderPrice = Random::Range(kPositions[k].low, kPositions[k].high + 1);
      card->UpdateUI();
      // Follows UpdateUI because it replaces the cover and picture and hides the accept-after-ad
      // control, all of which UpdateUI would set back.
      CheckRequiredVehicle(card);
    }
    if (CheckProbability(card->orderType)) card->Decline();
  }

  if (TutorialController* tc = TutorialController::instance) tc->StartCoroutine(tc->GuidController(4, 0, true));
}

// Gives the top card a job matched to the current vehicle's type: FOOD for a scooter, UBER for a
// car, FURNITURE for a truck. Any index but 0 is ignored.
void OrderMassageHandler::FirstOrderRestriction(int massageIndex) {
  if (massageIndex != 0) return;
  OrderButton* card = CardAt(0);
  GameManger* gm = GameManger::instance;
  if (!card || !gm) return;
  PickUpTypes job;
  switch (gm->currentVehicle) {
    case VehicleTypes::SCOOTER: job = PickUpTypes::FOOD; break;
    case VehicleTypes::CAR: job = PickUpTypes::UBER; break;
    case VehicleTypes::TRUCK: job = PickUpTypes::FURNITURE; break;
    default: return;
  }
  card->orderPikup = job;
  // The job is set even if the table has no entry for it; the card then keeps the picture of its
  // drawn kind.
  auto kind = std::find_if(orderData.begin(), orderData.end(), [job](const OrderData& d) { return d.pickUp == job; });
  if (kind != orderData.end()) card->pickupSprite = kind->pickUpImage;
  card->UpdateUI();
  // AcceptButtonController may have disabled this control for the job drawn before. The free
  // control is enough, as SortingOrder makes the first card SIMPLE.
  SetInteractable(card->normalAcceptBtn, true);
  Debug::Log("First Order Restriction Is Working....");
}

SpritePtr OrderMassageHandler::VehicleLogo(int index) {
  GameManger* gm = GameManger::instance;
  if (!gm || index < 0 || index >= int(gm->vehicleModels.size())) return nullptr;
  // A changed number of models drops the whole cache, because the logos are stored by model index.
  if (logos_.size() != gm->vehicleModels.size()) {
    logos_.assign(gm->vehicleModels.size(), nullptr);
    logoRead_.assign(gm->vehicleModels.size(), false);
  }
  if (!logoRead_[size_t(index)]) {
    // Marked before the read, so a model without a logo is instantiated and warned about once
    // rather than on every board.
    logoRead_[size_t(index)] = true;
    // The logo is part of the model's template: an inactive copy never wakes, and goes at frame end.
    World& world = gameObject().world();
    if (GameObject* copy = world.Instantiate(gm->vehicleModels[size_t(index)].vehicle, nullptr, false)) {
      if (auto* model = copy->GetComponent<BreakLight>()) logos_[size_t(index)] = model->carBuyLogo;
      world.Destroy(copy);
    }
    if (!logos_[size_t(index)]) Debug::LogWarning(Format("Vehicle model {0} has no logo", index));
  }
  return logos_[size_t(index)];
}

// Picks at random a model able to do the card's job, then compares the job with the current
// vehicle. A match only hides the change control; a mismatch turns the card into an offer of the
// picked model, with its type name and logo.
void OrderMassageHandler::CheckRequiredVehicle(OrderButton* _OB) {
  GameManger* gm = GameManger::instance;
  if (!_OB || !gm) return;
  PickUpTypes PT = _OB->orderPikup;
  // The control offers a vehicle that can do this job, and the card names its type.
  auto canDo = [&](VehicleTypes type) {
    for (const auto& entry : gm->vehicleData)
      if (entry.vehicleType == type) return entry.Check(PT);
    return false;
  };
  std::vector<int> able;
  for (int i = 0; i < int(gm->vehicleModels.size()); ++i)
    if (canDo(gm->vehicleModels[size_t(i)].VehicleType)) able.push_back(i);
  // With no able model the index falls back to 0 and the name to CAR, which also keeps the random
  // draw from getting an empty range.
  _OB->requiredVehicleIndex = able.empty() ? 0 : able[size_t(Random::Range(0, int(able.size())))];
  VehicleTypes R = able.empty() ? VehicleTypes::CAR : gm->vehicleModels[size_t(_OB->requiredVehicleIndex)].VehicleType;
  for (const auto& entry : gm->vehicleData) {
    bool can = entry.Check(PT);
    // Only the current vehicle's entry changes the card; without such an entry its look stays as
    // UpdateUI left it.
    if (entry.vehicleType != gm->currentVehicle) continue;
    if (can) {
      Debug::Log(Format("Vehicle '{0}' Matched To the Order! Against {1}", VehicleName(entry.vehicleType), PickUpName(PT)));
      Show(_OB->rewardedChangeCarBtn, false);
    } else {
      Debug::Log(Format("Vehicle '{0}' UnMatched To the Order! Against {1}", VehicleName(entry.vehicleType), PickUpName(PT)));
      Show(_OB->rewardedChangeCarBtn, true);
      Show(_OB->needVehicle, true);
      Show(_OB->rewardedAcceptBtn, false);
      if (_OB->requiredVehicleText) _OB->requiredVehicleText->text = VehicleName(R);
      if (_OB->orderCover) _OB->orderCover->sprite = _OB->customOrderCover;
      if (_OB->pickUpImage) _OB->pickUpImage->sprite = VehicleLogo(_OB->requiredVehicleIndex);
    }
  }
  Debug::Log(Format("Required Vehicle New Index is: {0}", _OB->requiredVehicleIndex));
}

// With the default values `a` runs from 0 to 99: 0 to 30 keep the card and 31 to 99 remove it, so
// 31 draws in 100 let a rare order stay.
bool OrderMassageHandler::CheckProbability(OrderType orderType) {
  if (orderType != OrderType::VIP_RARE) return false;
  int a = Random::Range(0, rareOrderProbability);
  Debug::Log(Format("Order Chance{0}", a));
  return rareOrderChance < a;
}

bool OrderMassageHandler::ScooterLevelRestrictions() const { return currentLevel < scooterRestrictedLevelUpto; }

bool OrderMassageHandler::TruckLevelRestriction() const {
  if (currentLevel >= truckRestrictedLevelUpto) return false;
  Debug::Log("Truck is Restricted!");
  return true;
}

Routine OrderMassageHandler::OrderButtonAnimation() {
  // Walks the live list: a card removed meanwhile (a rare card, a decline) is simply not revealed.
  for (size_t i = 0; i < instantiatedOrder.size(); ++i) {
    OrderButton* card = CardAt(i);
    if (!card || !card->orderCover) continue;
    // Held by handle because the card can be destroyed during the waits below; the test after the
    // first wait then skips the reveal time.
    Handle<Animator> reveal(card->orderCover->GetComponent<Animator>());
    card->orderCover->gameObject().SetActive(true);
    // The state's length is read one frame after the cover was switched on, not in the same frame.
    co_await NextFrame();
    if (reveal) co_await WaitForSecondsRealtime(reveal->GetCurrentAnimatorStateInfo(0).length);
  }
}

// ---------------------------------------------------------------- acceptance, decline, refresh

void OrderMassageHandler::Action(OrderButton* _orderButton) {
  GameManger* gm = GameManger::instance;
  if (!_orderButton || !gm) return;
  orderButton = _orderButton;
  // Set before the vehicle check, so it changes even when the order is then turned away.
  gm->boxType = _orderButton->orderType == OrderType::VIP_RARE ? BoxInnerType::PREMIUME : BoxInnerType::SIMPLE;
  const GameManger::VehicleData* vehicle = CurrentVehicleData(*gm);
  if (!vehicle || !vehicle->Check(_orderButton->orderPikup)) {
    // Possible after a temporary change to a model that cannot do the job either.
    gm->CallRefreshOrders();
    Debug::Log("PICKING STUFF Down");
    return;
  }
  Debug::Log("PICKING STUFF UP");
  gm->orderAcceptedPrice = _orderButton->orderPrice;
  // Kept only for the first delivery of a normal level; orders taken after a drop-off are not
  // stored. The vehicle is the one placed now, with the saved PlayerCar as the fallback when no
  // placer or placed model is known.
  if (gm->totalDropPassenger == 0 && gm->levelState == LevelState::Normal) {
    int vehicle = Car_Random::instance ? Car_Random::instance->placedIndex : -1;
    resumed_order::Keep({PlayerPrefs::GetInt(SavedKeys::LevelProgress), PlayerPrefs::GetInt(SavedKeys::CompleteLevel),
                         _orderButton->orderPikup, _orderButton->orderPrice, _orderButton->orderType,
                         vehicle >= 0 ? vehicle : PlayerPrefs::GetInt(SavedKeys::PlayerCar), _orderButton->passengerName});
  }

  // The number of passengers already dropped is the index of the next one: after one drop-off the
  // order goes to passengers[1].
  int next = gm->totalDropPassenger;
  GameObject* passenger = next >= 0 && next < int(gm->passengers.size()) ? gm->passengers[size_t(next)].Get() : nullptr;
  PassengerController* controller = passenger ? passenger->GetComponent<PassengerController>() : nullptr;
  if (!controller) {
    Debug::LogError(Format("No passenger {0} in this level to take the order", next));
  } else {
    controller->pickUptype = _orderButton->orderPikup;
    for (auto& building : controller->passengerBuildings)
      if (building) building->BuidlingSpawner(controller->pickUptype);
    // Furniture and boxes are switched on only for their own jobs; an UBER order activates
    // neither.
    if (controller->pickUptype == PickUpTypes::FURNITURE) {
      for (auto& furniture : controller->furnitureManagers)
        if (furniture) furniture->ModelActivator(true);
    } else if (controller->pickUptype == PickUpTypes::FOOD || controller->pickUptype == PickUpTypes::CARGO) {
      for (auto& box : controller->boxCargo)
        if (box) box->ModelActivator(true);
    }
  }

  // Comes after the last use of `_orderButton`, whose object is destroyed here with the other
  // cards. A missing passenger does not prevent the board from closing.
  DestroyMessages();
  Show(om_Parent, false);
  if (touchPad) touchPad->gameObject().SetActive(true);
  // During the tutorial level the other home elements stay hidden.
  if (PlayerPrefs::GetInt(SavedKeys::GuidStatusLevel) == 1) Other_UI_Controller(true);
}

void OrderMassageHandler::DeclineOrder(int _index) {
  if (_index < 0 || _index >= int(instantiatedOrder.size())) {
    Debug::LogError(Format("No order card at position {0} to decline", _index));
    return;
  }
  if (GameObject* card = instantiatedOrder[size_t(_index)]) gameObject().world().Destroy(card);
  // Both lists lose the same position, so the remaining cards keep their own draws. A card
  // declined here leaves the list at once, whenever its object actually goes.
  instantiatedOrder.erase(instantiatedOrder.begin() + _index);
  if (_index < int(_randomOrderIndex.size())) _randomOrderIndex.erase(_randomOrderIndex.begin() + _index);
  CheckOrder();
}

// Closes the gap after a removal: when card 0 of three is declined, the cards numbered 1 and 2
// become 0 and 1. An empty list starts a new board instead.
void OrderMassageHandler::CheckOrder() {
  Debug::Log("Checking Order");
  if (instantiatedOrder.empty()) {
    StartCoroutine(DisplayOrders(0));
    return;
  }
  for (size_t i = 0; i < instantiatedOrder.size(); ++i)
    if (OrderButton* card = CardAt(i)) card->btnID = int(i);
}

// Destroying the cards empties the list, and that is what makes CheckOrder open a new board rather
// than renumber the old one.
void OrderMassageHandler::RefreshButton() {
  GameManger* gm = GameManger::instance;
  if (gm && (gm->levelState == LevelState::Fuelling || gm->gameStatus == GameStaus::Win)) return;
  DestroyMessages();
  CheckOrder();
}

void OrderMassageHandler::DestroyMessages() {
  Debug::Log("DestroyingMessages");
  for (auto& card : instantiatedOrder) {
    if (!card) continue;
    Debug::Log("<color=#00ff00>Destroyed " + card->name + ".</color>");
    gameObject().world().Destroy(card.Get());
  }
  instantiatedOrder.clear();
  // Cleared with the cards so the next board draws new kinds; leftover entries would be used again
  // by AssignButtonValues.
  _randomOrderIndex.clear();
}

void OrderMassageHandler::Other_UI_Controller(bool flag) {
  for (auto& go : offAtDisplay) Show(go, flag);
}

void OrderMassageHandler::RequiredVehicleMessage() {
  if (GameManger* gm = GameManger::instance) gm->StartCoroutine(gm->DisplayMassage("UNSUPPORTED VEHICLE", 3));
}
