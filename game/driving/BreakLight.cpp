#include "game/driving/BreakLight.h"

#include "game/driving/Car_Random.h"
#include "game/driving/PlayerController.h"

void BreakLight::Start() {
  // Only the vehicle on the road: a crash's wreck copy (destroyed at a revive) or a garage model
  // would take the lights away from it.
  if (Car_Random* placer = Car_Random::instance; placer && placer->instantiatedCar.Get() != &gameObject()) return;
  PlayerController::instance->breakLight = BreakLightParent;
}
