#pragma once
// One level of the day on the day bar: a frame and a picture that reads done, current, or the fuel
// level (current or still to come). The day bar decides which; this only swaps the picture.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"

class Level_Indicator : public dt::Component {
 public:
  dt::Handle<dt::Image> outline;    // the frame
  dt::Handle<dt::Image> fillImage;  // the picture
  dt::SpritePtr fuelLevelSprite;    // the fuel level, not yet current
  dt::SpritePtr fuelLevelOnSprite;  // the fuel level, current
  dt::SpritePtr completeLevelSprite;
  dt::SpritePtr currentLevelSprite;

  // true: a won level. false: the fuel level still to come, with frame and picture hidden (the day
  // bar shows the picture again on its own).
  void NoramlLevel(bool flag);
  // true: the level to play now. false: the fuel level as the one to play now, frame and picture
  // hidden as above.
  void CurrentLevel(bool flag);

 private:
  // The picture, with frame and picture hidden unless `shown`.
  void Paint(const dt::SpritePtr& picture, bool shown);
};
