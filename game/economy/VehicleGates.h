#pragma once
// The levels that insist on one vehicle, and the gifts that bring it to a player who buys nothing.
// GameManger::Play refuses a start by `Refusal`, the level-win gift hands vehicles over by the two
// `...GiftDue` rules, and the level checker walks the level sequence with both over the shipped
// catalogue: a player who buys nothing must own the vehicle every gate asks for by its level.
//
// Header only and templated on the catalogue record: the game's `GameManger::Cars` and the content
// loader's `content::Cars` both fit (two forms of one record, with the same VehicleTypes values).
#include <vector>

namespace vehicle_gates {

inline constexpr int kCabIndex = 2;        // the yellow cab, always the first gift
inline constexpr int kCabLevel = 3;        // the tutorial's cab ride
inline constexpr int kFirstGiftLevel = 2;  // the win that leads to it hands the cab over
inline constexpr int kTruckLevel = 12;     // refuses a gift vehicle that is not a truck
inline constexpr int kTruckGiftLevel = 9;  // the win that leads to it (or a later one) brings the gift truck
inline constexpr int kTruckType = 2;       // VehicleTypes::TRUCK

// A level that asks for one vehicle: the catalogue index it names, or else the type.
struct Gate {
  int level;
  int index;  // -1: any vehicle of `type`
  int type;
  const char* required;  // what Play shows after "REQUIRED"
};
inline constexpr Gate kGates[] = {{kCabLevel, kCabIndex, -1, "YELLOW CAB CAR"},
                                  {kTruckLevel, -1, kTruckType, "TRUCK"}};

// The vehicle the gate asks for (what a player told "REQUIRED ..." goes to get).
template <class Cars>
bool Meets(const Gate& gate, int index, const Cars* car) {
  if (gate.index >= 0) return index == gate.index;
  return car && int(car->VehicleType) == gate.type;
}

// Why `level` refuses to start with catalogue vehicle `index` (null `car`: not in the catalogue):
// the text Play shows after "REQUIRED", or nullptr when the start may go on. The truck level lets
// a bought vehicle through and stops only the gifts that are not trucks.
template <class Cars>
const char* Refusal(int level, int index, const Cars* car) {
  for (const Gate& gate : kGates) {
    if (gate.level != level || Meets(gate, index, car)) continue;
    if (gate.type == kTruckType && !(car && car->isOnGift)) continue;
    return gate.required;
  }
  return nullptr;
}

// Both take the level a win leads to (the new "LevelProgress"). A gift that was due and did not
// arrive (a kill on the win screen before the flush) comes with the next win instead of never; the
// cab only while the level that asks for it is still ahead.
inline bool FirstGiftDue(int reachedLevel, bool firstGiftHandedOver) {
  return !firstGiftHandedOver && reachedLevel >= kFirstGiftLevel && reachedLevel <= kCabLevel;
}
inline bool TruckGiftDue(int reachedLevel, bool giftTruckOwned) {
  return !giftTruckOwned && reachedLevel >= kTruckGiftLevel;
}

// Catalogue index of the truck the level-win gift hands over (the last truck marked as a gift), -1 if none.
template <class Cars>
int GiftTruck(const std::vector<Cars>& catalogue) {
  int found = -1;
  for (int i = 0; i < int(catalogue.size()); ++i)
    if (int(catalogue[size_t(i)].VehicleType) == kTruckType && catalogue[size_t(i)].isOnGift) found = i;
  return found;
}

}  // namespace vehicle_gates
