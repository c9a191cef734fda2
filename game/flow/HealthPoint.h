#pragma once
// One health-point icon of the HUD.
// TODO: filled in with the vehicle health.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class HealthPoint : public dt::Component {
 public:
  dt::Handle<dt::GameObject> hpFill;  // shown while the point is available
};
