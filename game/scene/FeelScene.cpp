#include "game/scene/FeatureScenes.h"

namespace feel_scene {
void BuildLevelFeel(const LevelContext&) {}
void BuildFeel(const SceneContext&) {}
}  // namespace feel_scene
