#include "game/progression/Level_Indicator.h"

#include "engine/scene/GameObject.h"

using namespace dt;

namespace {
void Hide(const Handle<Image>& image) {
  if (image) image->gameObject().SetActive(false);
}
}  // namespace

void Level_Indicator::NoramlLevel(bool flag) {
  if (flag) {
    if (fillImage) fillImage->sprite = completeLevelSprite;
    return;
  }
  if (fillImage) fillImage->sprite = fuelLevelSprite;
  Hide(outline);
  Hide(fillImage);
}

void Level_Indicator::CurrentLevel(bool flag) {
  if (flag) {
    if (fillImage) fillImage->sprite = currentLevelSprite;
    return;
  }
  if (fillImage) fillImage->sprite = fuelLevelOnSprite;
  Hide(outline);
  Hide(fillImage);
}
