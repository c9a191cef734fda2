#include "game/scene/FeatureScenes.h"

namespace hazard_scene {
void BuildLevelHazards(const LevelContext&) {}
void BuildHazards(const SceneContext&) {}
}  // namespace hazard_scene
