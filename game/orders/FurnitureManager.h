#pragma once
// One furniture load out of a set: the children of furnitureContainer, one shown at a time. The copy
// at a pick-up point makes the choice (only with a truck in use) and stores it on the player
// controller; the copies on the truck and at the drop-off point show the stored choice, so every copy
// must list corresponding models in the same order.
#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

class FurnitureManager : public dt::Component {
 public:
  dt::Handle<dt::GameObject> furnitureContainer;  // its direct children are the furniture models
  std::vector<dt::Handle<dt::GameObject>> furnitureModels;  // collected once, at first start
  dt::Handle<dt::ParticleSystem> smokeParticleSystem;       // the puff of a load coming or going
  int randomIndex = 0;                                      // the model chosen last

  // Collects and hides the models, the first time the object is shown.
  void Start() override;

  // true: draws a model, stores it as PlayerController::activeFurnitureIndex and shows it; false:
  // hides every model with a puff. Does nothing at all unless the vehicle in use is a truck.
  void ModelActivator(bool flag);
  // A puff now, then after `delay` seconds of real time the stored choice shown (`flag`) or hidden.
  void FurnitureActivator(bool flag, float delay);
  dt::Routine FurnitureModelOff(float delay, bool flag);
  void GetModels();
  void All_OFF();

 private:
  // Models are collected once; an acceptance that comes before the first start collects them itself.
  void EnsureModels();
  bool collected_ = false;
};
