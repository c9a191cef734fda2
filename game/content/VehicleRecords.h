#pragma once
// The catalogue's two records, written once for both of their forms: the content's (model and sounds
// as template names, the content's enumerations) and the game controller's (`GameManger::VehicleData`
// and `GameManger::Cars`: model and sounds made into objects, the game's enumerations). The scene
// builder copies one form into the other field by field, so both keep the same fields and defaults.
#include <algorithm>
#include <vector>

namespace dt::content {

// One per vehicle type.
template <class VehicleKind, class PickUpKind, class Sound>
struct VehicleRecord {
  VehicleKind vehicleType = VehicleKind::SCOOTER;
  std::vector<PickUpKind> pickUp;
  float movementSpeed = 25;
  int fuelingCost = 500;
  Sound carEngineSound, vehicleStartEngineSound;
  // Whether this type can carry the delivery kind.
  bool Check(PickUpKind kind) const { return std::find(pickUp.begin(), pickUp.end(), kind) != pickUp.end(); }
};

// One per vehicle of the catalogue; its index in the catalogue identifies it everywhere.
template <class VehicleKind, class Model>
struct CarRecord {
  Model vehicle;
  bool isOnGift = false;
  VehicleKind VehicleType = VehicleKind::SCOOTER;
  int health = 3;
  int repairCost = 500;
  int totalUgrade = 2;
  int upgradingCost = 500;
  int speedIncreaseAmount = 3;
  int vehicleCost = 1000;
  bool onWatchAD = false;
};

}  // namespace dt::content
