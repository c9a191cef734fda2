#pragma once
// One health-point icon of the HUD: the icon itself is the empty slot, `hpFill` the point on top of it.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class HealthPoint : public dt::Component {
 public:
  dt::Handle<dt::GameObject> hpFill;  // shown while the point is available
};
