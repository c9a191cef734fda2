#pragma once
// The drop-off point's trigger: when the vehicle drives in carrying this passenger, the order is paid
// at once, the drop-off sequence starts, and either the board comes back for the next passenger
// (3 seconds later) or the level is won.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"

class PassengerController;

class DropPassenger : public dt::Component {
 public:
  dt::Handle<PassengerController> passengerController;  // the parent's, taken at start
  float wait = 5;  // seconds the vehicle stays after the customer's walk or the unloading pause

  void Start() override;
  void OnTriggerEnter(dt::Collider& other) override;
};
