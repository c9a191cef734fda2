#include "game/scene/FeatureScenes.h"

namespace shop_scene {
void BuildShop(const SceneContext&) {}
}  // namespace shop_scene
