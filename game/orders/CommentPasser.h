#pragma once
// A roadside comment. When the vehicle passes the trigger during play, one of the comments is shown
// for two seconds of real time, with a sound and a short vibration: as text in the roadside bubble
// (isRealWorldCanvas), else as an emoji in the HUD (isEmoji), else as text in the HUD. Comments
// shown within two seconds of each other share the popups; the first to end hides all of them.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

class CommentPasser : public dt::Component {
 public:
  dt::Handle<dt::GameObject> Canvas;          // the roadside bubble, turned to the active camera
  dt::Handle<dt::Text> commentDisplayText;    // the bubble's text
  std::vector<std::string> comments;          // at least one
  std::vector<dt::SpritePtr> emoji;           // GameManger::emoji, copied at scene start
  dt::Handle<dt::AudioSource> audioSource;    // the comment's sound
  bool isRealWorldCanvas = false;
  bool isEmoji = true;

  void Start() override;
  // A "Player" collider during Gameplay starts CommentsController(2) and vibrates; nothing else does.
  void OnTriggerEnter(dt::Collider& other) override;
  void LateUpdate() override;

  // Shows one random comment for `_time` seconds of real time. An emoji index past the emoji set
  // or an empty comment list is logged and shows nothing for that style.
  dt::Routine CommentsController(float _time);
};
