#pragma once
// The buildings at a stop, switched to match the accepted job: a pick-up point shows the one building
// of the job (a pizzeria for food, a hotel for a ride...), a drop-off point only its own building.
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/flow/GameEnums.h"

class PassengerBuilding : public dt::Component {
 public:
  struct LocationBuildingData {
    PickUpTypes pickUpType = PickUpTypes::NONE;
    dt::Handle<dt::GameObject> buildingModel;
  };

  bool isDropPoint = false;
  dt::Handle<dt::GameObject> DropBuidling;  // the building of a drop-off point
  std::vector<LocationBuildingData> PickDrop_Buildings;

  void BuidlingSpawner(PickUpTypes pickUpType);
};
