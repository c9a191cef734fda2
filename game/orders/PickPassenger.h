#pragma once
// The pick-up point's trigger: when the vehicle drives in empty, it holds the vehicle and starts the
// passenger's pick-up sequence. Entered in any other state it does nothing.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"

class PassengerController;

class PickPassenger : public dt::Component {
 public:
  dt::Handle<PassengerController> passengerController;  // the parent's, taken at start
  float wait = 1;  // seconds the vehicle stays after the customer's walk or the loading pause

  void Start() override;
  void OnTriggerEnter(dt::Collider& other) override;
};
