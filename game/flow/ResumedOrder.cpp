/*
 * Stores an accepted order as JSON text under one preference key and replays it on a fresh board.
 * Keep writes what Encode produces. ResumeOnBoard reads it back through Kept and Decode, checks it
 * against the current level and the vehicle catalogue, then fills the first card and accepts it in
 * the player's place.
 */
#include "game/flow/ResumedOrder.h"

#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/driving/Car_Random.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"
#include "game/orders/OrderButton.h"
#include "game/orders/OrderMassageHandler.h"

using namespace dt;
using json = nlohmann::json;

namespace resumed_order {

std::string Encode(const Order& o) {
  json j = {{"level", o.level}, {"slot", o.slot},       {"job", int(o.job)},       {"price", o.price},
            {"type", int(o.type)}, {"vehicle", o.vehicle}, {"customer", o.customer}};
  // The `replace` handler swaps invalid UTF-8 in the customer name for a replacement character;
  // the default handler would throw here.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {
// Reads one whole number within low..high into `out`. On failure `out` keeps its value and `why`,
// when given, names the field.
bool Int(const json& j, const char* name, int low, int high, int& out, std::string* why) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_number_integer()) {
    if (why) *why = std::string("\"") + name + "\" is missing or not a whole number";
    return false;
  }
  long long v = it->get<long long>();
  // An unsigned value above LLONG_MAX would turn negative in the signed read, so it is pinned to
  // LLONG_MAX, which then fails the upper bound as too large.
  if (it->is_number_unsigned() && it->get<unsigned long long>() > (unsigned long long)(LLONG_MAX)) v = LLONG_MAX;
  if (v < low || v > high) {
    if (why) *why = std::string("\"") + name + "\" is out of range";
    return false;
  }
  out = int(v);
  return true;
}
}  // namespace

std::optional<Order> Decode(std::string_view text, std::string* why) {
  // The final `false` turns exceptions off: malformed text yields a discarded value, tested next.
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    if (why) *why = "it is not a JSON object";
    return std::nullopt;
  }
  Order o;
  int job = 0, type = 0;
  // The chain stops at the first bad field, so `why` describes that one. Bounding `job` and `type`
  // here is what lets the casts below take them as enum values.
  if (!Int(j, "level", 1, INT_MAX, o.level, why) || !Int(j, "slot", 0, INT_MAX, o.slot, why) ||
      !Int(j, "job", int(PickUpTypes::FOOD), int(PickUpTypes::FURNITURE), job, why) ||
      !Int(j, "price", 0, INT_MAX, o.price, why) ||
      !Int(j, "type", int(OrderType::SIMPLE), int(OrderType::VIP_RARE), type, why) ||
      !Int(j, "vehicle", 0, INT_MAX, o.vehicle, why))
    return std::nullopt;
  o.job = PickUpTypes(job);
  o.type = OrderType(type);
  // The name is optional: a record without one, or with a non-string value, still decodes and
  // leaves `customer` empty.
  if (auto c = j.find("customer"); c != j.end() && c->is_string()) o.customer = c->get<std::string>();
  return o;
}

void Keep(const Order& order) { PlayerPrefs::SetString(SavedKeys::ResumeOrder, Encode(order)); }

void Forget() {
  if (PlayerPrefs::HasKey(SavedKeys::ResumeOrder)) PlayerPrefs::DeleteKey(SavedKeys::ResumeOrder);
}

std::optional<Order> Kept() {
  if (!PlayerPrefs::HasKey(SavedKeys::ResumeOrder)) return std::nullopt;
  std::string why;
  auto order = Decode(PlayerPrefs::GetString(SavedKeys::ResumeOrder), &why);
  if (!order) {
    Debug::LogWarning("The kept order under \"" + std::string(SavedKeys::ResumeOrder) + "\" cannot be used (" + why +
                      "); the board deals new orders");
    Forget();
  }
  return order;
}

bool ResumeOnBoard(OrderMassageHandler& board) {
  GameManger* gm = GameManger::instance;
  // A scene whose status is already set, or where a passenger was already dropped, is turned away
  // before Kept is read, so the record stays stored.
  if (!gm || gm->gameStatus != GameStaus::None || gm->totalDropPassenger != 0) return false;
  std::optional<Order> order = Kept();
  if (!order) return false;
  // Taken once: whatever happens now, the acceptance below keeps it again if the level starts.
  Forget();
  if (gm->levelState != LevelState::Normal || order->level != PlayerPrefs::GetInt(SavedKeys::LevelProgress) ||
      order->slot != PlayerPrefs::GetInt(SavedKeys::CompleteLevel)) {
    Debug::Log("The kept order belongs to another level; the board deals new orders");
    return false;
  }
  // Decode has already refused negative indices, so only the upper bound is left to test: with 5
  // models, 4 passes and 5 is refused.
  if (order->vehicle >= int(gm->vehicleModels.size())) {
    Debug::LogWarning("The kept order's vehicle is not in the catalogue; the board deals new orders");
    return false;
  }
  OrderButton* card = board.instantiatedOrder.empty() || !board.instantiatedOrder[0]
                          ? nullptr
                          : board.instantiatedOrder[0]->GetComponent<OrderButton>();
  if (!card) return false;

  if (order->vehicle != PlayerPrefs::GetInt(SavedKeys::PlayerCar))
    Car_Random::instance->ChangeCarTemporary(order->vehicle);
  dt::SpritePtr portrait;
  for (const auto& c : gm->passengersCharacters)
    if (c.name == order->customer) portrait = c.profilePic;
  dt::SpritePtr picture;
  for (const auto& kind : board.orderData)
    if (kind.pickUp == order->job) picture = kind.pickUpImage;
  card->AssignName(order->customer);
  card->AssignValues(portrait, order->job, order->price, picture, 0, order->type);
  Debug::Log("Back to the order taken before the page closed: " + std::string(PickUpName(order->job)) + " for " +
             std::to_string(order->price) + " coins (" + utf8::ForLog(order->customer, 20) + ")");
  // The free acceptance whatever the order's type: an ad it needed was watched when it was taken.
  card->ActionFree();
  return true;
}

}  // namespace resumed_order
