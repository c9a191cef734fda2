#include "game/driving/BreakLight.h"

#include "game/driving/PlayerController.h"

void BreakLight::Start() {
  if (PlayerController::instance) PlayerController::instance->breakLight = BreakLightParent;
}
