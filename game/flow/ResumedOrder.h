#pragma once
// The order a player took outlives the page. A phone browser reloads or discards a tab while the
// player is in another app; coming back, the player expects the delivery they had taken, not a new
// board. The order of the level's first customer is kept under "ResumeOrder" from its acceptance until
// the level is won or left through its own screens (Retry); a fresh scene of the same level starts that
// order again from the level's start, in the vehicle it was taken with. Nothing is paid twice for the
// acceptance itself: a rewarded ad watched for it is not asked for again.
#include <optional>
#include <string>
#include <string_view>

#include "game/flow/GameEnums.h"

class OrderMassageHandler;

namespace resumed_order {

struct Order {
  int level = 0;    // "LevelProgress" when it was taken
  int slot = 0;     // "CompleteLevel": which normal level of the list was in play
  PickUpTypes job = PickUpTypes::NONE;
  int price = 0;
  OrderType type = OrderType::SIMPLE;
  int vehicle = 0;  // catalogue index of the model in place (a temporary change included)
  std::string customer;
  bool operator==(const Order&) const = default;
};

std::string Encode(const Order& order);
// Nullopt, with `why` filled, for text that is not a whole, sound order record.
std::optional<Order> Decode(std::string_view text, std::string* why);

// Stores `order` (not flushed: the page flushes as it hides or closes, the desktop as it quits).
void Keep(const Order& order);
void Forget();
// The kept order, if any and readable (else nullopt; a broken record is logged and removed).
std::optional<Order> Kept();

// On the first board of a fresh scene: when the kept order belongs to this level, the first card takes
// its values and is accepted, so the level starts again with it. True when that happened.
bool ResumeOnBoard(OrderMassageHandler& board);

}  // namespace resumed_order
