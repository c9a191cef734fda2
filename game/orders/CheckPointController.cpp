/*
 * Reacts to the player's collider only while the game status is Gameplay: the trigger handler does
 * the immediate effects itself, then leaves the timed banner to the CheckPointDisplay coroutine.
 */
#include "game/orders/CheckPointController.h"

#include "engine/scene/GameObject.h"
#include "game/flow/GameManger.h"
#include "game/flow/SoundManager.h"

using namespace dt;

void CheckPointController::OnTriggerEnter(Collider& other) {
  GameManger* gm = GameManger::instance;
  if (!other.gameObject().CompareTag("Player") || !gm || gm->gameStatus != GameStaus::Gameplay) return;
  SidePropController(true);
  SoundManager* sound = SoundManager::instance;
  sound->PlayGeneralAudioClip(sound->collect);
  if (pointMapAnimator) pointMapAnimator->SetBool("isReach", true);
  StartCoroutine(CheckPointDisplay(1.5f));
}

void CheckPointController::SidePropController(bool flag) {
  if (!sidePropAnimator) return;
  sidePropAnimator->gameObject().SetActive(flag);
  sidePropAnimator->SetEnabled(flag);
}

Routine CheckPointController::CheckPointDisplay(float _time) {
  GameManger* gm = GameManger::instance;
  if (gm && gm->checkPointText) gm->checkPointText->SetActive(true);
  co_await WaitForSecondsRealtime(_time);
  // The game controller is looked up again because it may have been destroyed or replaced during
  // the wait, which would leave the earlier pointer stale.
  gm = GameManger::instance;
  if (gm && gm->checkPointText) gm->checkPointText->SetActive(false);
}
