#pragma once
// The smoke of a vehicle without health: when shown, only the smoke of `_vehicleType` is on. The
// health display sets the type before it shows the object.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/flow/GameEnums.h"

class DamageParticles : public dt::Component {
 public:
  dt::Handle<dt::GameObject> scooterSmokes, carSmokes, truckSmokes;
  VehicleTypes _vehicleType = VehicleTypes::SCOOTER;

  void OnEnable() override {
    dt::GameObject* all[] = {scooterSmokes, carSmokes, truckSmokes};
    for (dt::GameObject* smoke : all)
      if (smoke) smoke->SetActive(false);
    dt::GameObject* shown = _vehicleType == VehicleTypes::SCOOTER ? scooterSmokes.Get()
                            : _vehicleType == VehicleTypes::CAR   ? carSmokes.Get()
                            : _vehicleType == VehicleTypes::TRUCK ? truckSmokes.Get()
                                                                  : nullptr;
    if (shown) shown->SetActive(true);
  }
};
