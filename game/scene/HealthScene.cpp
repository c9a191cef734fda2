#include "game/scene/FeatureScenes.h"

namespace health_scene {
void BuildHealth(const SceneContext&) {}
}  // namespace health_scene
