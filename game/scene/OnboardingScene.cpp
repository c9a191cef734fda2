#include "game/scene/FeatureScenes.h"

namespace onboarding_scene {
void BuildOnboarding(const SceneContext&) {}
}  // namespace onboarding_scene
