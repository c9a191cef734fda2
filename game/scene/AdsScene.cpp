#include "game/scene/FeatureScenes.h"

namespace ads_scene {
void BuildAds(const SceneContext&) {}
}  // namespace ads_scene
