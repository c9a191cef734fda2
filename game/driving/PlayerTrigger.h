#pragma once
// What the vehicle touches on the route, told apart by tag: dots are eaten (and counted while
// something is aboard), money pays 10 to 40 coins during play, bridge and fuel-station zones toggle
// the body pitch, gifts open and vanish, props knock. Sits on the object of the vehicle's collider.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

class PlayerTrigger : public dt::Component {
 public:
  dt::Handle<dt::GameObject> GiftTrigger;  // the last gift touched

  void OnTriggerEnter(dt::Collider& other) override;
  void OnCollisionEnter(dt::Collision& collision) override;

 private:
  dt::Routine DestroyGift(float delay);
};
