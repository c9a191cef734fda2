#include "game/scene/FeatureScenes.h"

namespace day_scene {
void BuildLevelFuel(const LevelContext&) {}
void BuildDay(const SceneContext&) {}
}  // namespace day_scene
