#pragma once
// The closed gift of the claim panel, opened by tapping: each tap fills the next star of the row
// (the last one too) and wobbles the gift under a tap-to-spin prompt, from the fourth tap the prompt
// says tap-to-open, and
// one tap past the game's tap limit opens the gift and shows the game controller's claim panel.
// It gives nothing itself. Every wait is in real time: the panel runs over the frozen win screen.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

class Gift_Panel : public dt::Component {
 public:
  float shakeDuration = 0.2f;  // settings of a wobble no operation performs
  float shakeAngle = 10;
  dt::Handle<dt::RectTransform> rectTransform;  // the gift picture
  dt::Quaternion originalRotation{1, 0, 0, 0};
  std::vector<dt::Handle<dt::GameObject>> fillImage;          // filled stars, in order
  std::vector<dt::Handle<dt::GameObject>> questionMarkImage;  // empty marks, one per star
  dt::Handle<dt::Image> tapImage;
  dt::SpritePtr tapToSpin, tapToOpen;
  dt::Handle<dt::GameObject> openGiftAnim, giftDisplayRawImage, fillStarParent;
  bool isTapMax = false;  // set when the gift opens; never cleared (one gift per scene load)
  dt::Handle<dt::Animator> rotateAnim;  // bool "Rotate"
  dt::Handle<dt::GameObject> giftOpenParticle, Gift3D, carGift3D, claimPanelConfetti;
  int counter = 0;  // taps so far
  dt::Coroutine rotateRoutine;  // the running wobble
  dt::Coroutine shakeRoutine;   // never set
  dt::Handle<dt::Transform> targetObject;  // read by no operation

  // The opening set-up: counter 0, all game panels off, the tap panel on, empty stars.
  void OnEnable() override;
  // One tap of the full-screen tap control; ignored once the gift opened.
  void OnTapScreen();
  // Restarts the wobble (a running one is stopped first).
  void ShakeImage();
  dt::Routine ClaimPanelOn();

 private:
  void UpdatePrompt();
  dt::Routine RotateAndScaleRoutine();
  // The animator on the star or on one of its parents.
  static dt::Animator* StarAnimator(const dt::Handle<dt::GameObject>& star);
};
