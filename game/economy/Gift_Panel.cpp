/*
 * Turns taps on the closed gift into filled stars and, once the count passes maxTap in GameManger,
 * into an opened gift with its claim panel. OnEnable resets the row and clears the other panels;
 * each OnTapScreen then counts, restarts the wobble and refreshes the prompt. The last tap sets
 * isTapMax, which blocks further taps while ClaimPanelOn plays the opening.
 */
#include "game/economy/Gift_Panel.h"

#include "engine/scene/Transform.h"
#include "game/flow/GameManger.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

void Gift_Panel::OnEnable() {
  counter = 0;
  Show(Gift3D, true);
  Show(carGift3D, true);
  GameManger* gm = GameManger::instance;
  gm->All_Panel_Off();
  Show(gm->claimGiftPanel, false);
  Show(gm->tapToOpenRewardPanel, true);
  if (rectTransform) originalRotation = rectTransform->transform().localRotation;
  for (auto& star : fillImage) Show(star, false);
  for (auto& mark : questionMarkImage) Show(mark, true);
  UpdatePrompt();
}

void Gift_Panel::UpdatePrompt() {
  bool spinning = counter < 4;
  if (tapImage) tapImage->sprite = spinning ? tapToSpin : tapToOpen;
  // The row stays up to the last tap: every star it promises is seen filled.
  Show(fillStarParent, true);
}

Animator* Gift_Panel::StarAnimator(const Handle<GameObject>& star) {
  for (Transform* t = star ? &star->transform() : nullptr; t; t = t->parent())
    if (auto* a = t->gameObject().GetComponent<Animator>()) return a;
  return nullptr;
}

void Gift_Panel::OnTapScreen() {
  if (isTapMax) return;
  int c = ++counter;
  ShakeImage();
  int stars = int(fillImage.size());
  if (c <= stars) {
    Show(fillImage[size_t(c - 1)], true);
    if (c - 1 < int(questionMarkImage.size())) Show(questionMarkImage[size_t(c - 1)], false);
    // The animation moves from this star to the next: with 3 stars, tap 2 stops the animator of
    // fillImage[1] and starts that of fillImage[2]. Stopping comes first, so a parent animator
    // found by both lookups ends up running.
    Animator* previous = StarAnimator(fillImage[size_t(c - 1)]);
    Animator* next = c < stars ? StarAnimator(fillImage[size_t(c)]) : nullptr;
    if (next || c == stars) {
      if (previous) previous->SetEnabled(false);
      if (fillImage[size_t(c - 1)])
        if (Transform* parent = fillImage[size_t(c - 1)]->transform().parent()) parent->localScale = Vector3(0.7f);
      if (next) next->SetEnabled(true);
    }
  }
  UpdatePrompt();
  GameManger* gm = GameManger::instance;
  if (gm && c > gm->maxTap) {
    isTapMax = true;
    StartCoroutine(ClaimPanelOn());
    counter = 0;
  }
}

void Gift_Panel::ShakeImage() {
  if (rotateRoutine) StopCoroutine(rotateRoutine);
  rotateRoutine = StartCoroutine(RotateAndScaleRoutine());
}

Routine Gift_Panel::RotateAndScaleRoutine() {
  // A wobble cut short by a new tap leaves the bool true; holding it false for 0.1 s first gives
  // the animator a fresh change to react to.
  if (rotateAnim) rotateAnim->SetBool("Rotate", false);
  co_await WaitForSecondsRealtime(0.1f);
  if (rotateAnim) rotateAnim->SetBool("Rotate", true);
  co_await WaitForSecondsRealtime(1.5f);
  if (rotateAnim) rotateAnim->SetBool("Rotate", false);
  rotateRoutine = nullptr;
}

Routine Gift_Panel::ClaimPanelOn() {
  Show(giftDisplayRawImage, false);
  Show(openGiftAnim, true);
  co_await WaitForSecondsRealtime(0.3f);
  Show(giftOpenParticle, true);
  co_await WaitForSecondsRealtime(0.5f);
  Show(openGiftAnim, false);
  Show(giftDisplayRawImage, true);
  GameManger* gm = GameManger::instance;
  // The claim panel comes up before the tap panel goes, 0.8 s after the opening began.
  Show(gm->claimGiftPanel, true);
  Show(claimPanelConfetti, true);
  Show(gm->tapToOpenRewardPanel, false);
}
