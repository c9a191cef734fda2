/*
 * Picks a sprite by the flag and sets it even when frame and picture are then hidden; no method
 * here shows either again, so that is left to the caller.
 */
#include "game/progression/Level_Indicator.h"

#include "engine/scene/GameObject.h"

using namespace dt;

namespace {
void Hide(const Handle<Image>& image) {
  if (image) image->gameObject().SetActive(false);
}
}  // namespace

void Level_Indicator::NoramlLevel(bool flag) { Paint(flag ? completeLevelSprite : fuelLevelSprite, flag); }

void Level_Indicator::CurrentLevel(bool flag) { Paint(flag ? currentLevelSprite : fuelLevelOnSprite, flag); }

void Level_Indicator::Paint(const SpritePtr& picture, bool shown) {
  if (fillImage) fillImage->sprite = picture;
  if (shown) return;
  Hide(outline);
  Hide(fillImage);
}
