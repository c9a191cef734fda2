/*
 * Gathers the spot's direct children when enabled, then hides them all before activating one, so a
 * previously shown alternative does not stay visible beside it.
 */
#include "game/world/RandomBuilding.h"

#include "engine/core/Random.h"

using namespace dt;

void RandomBuilding::OnEnable() {
  for (Transform* child : transform().children()) buildings.emplace_back(&child->gameObject());
  if (buildings.empty()) return;
  ChangeBuildingBlock();
}

void RandomBuilding::ChangeBuildingBlock() {
  if (buildings.empty()) return;
  for (auto& b : buildings)
    if (b) b->SetActive(false);
  auto& chosen = buildings[Random::Range(0, int(buildings.size()))];
  if (chosen) chosen->SetActive(true);
}
