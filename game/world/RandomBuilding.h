#pragma once
// A building spot that shows one of its alternatives (its direct children), drawn anew each time the
// spot is enabled. A spot without children does nothing.
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class RandomBuilding : public dt::Component {
 public:
  std::vector<dt::Handle<dt::GameObject>> buildings;

  void OnEnable() override;
  // Hides every alternative and shows one drawn uniformly.
  void ChangeBuildingBlock();
};
