#pragma once
// Shows an object the first time the vehicle enters this trigger; nothing hides it again.
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class CollisionActivator : public dt::Component {
 public:
  dt::Handle<dt::GameObject> objectToActivate;

  void OnTriggerEnter(dt::Collider& other) override {
    if (other.gameObject().CompareTag("Player") && objectToActivate) objectToActivate->SetActive(true);
  }
};
