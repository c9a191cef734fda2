#include "game/driving/PlayerTrigger.h"

#include "engine/core/Random.h"
#include "engine/fx/Animator.h"
#include "engine/physics/Physics.h"
#include "engine/scene/World.h"
#include "game/driving/MovementContoller.h"
#include "game/driving/PlayerController.h"
#include "game/driving/RotateMe.h"
#include "game/economy/CoinSystem.h"
#include "game/flow/GameManger.h"
#include "game/flow/SoundManager.h"
#include "game/orders/Path.h"

using namespace dt;

namespace {
bool InGameplay() { return GameManger::instance->gameStatus == GameStaus::Gameplay; }
}  // namespace

void PlayerTrigger::OnTriggerEnter(Collider& other) {
  GameObject& go = other.gameObject();
  GameManger* gm = GameManger::instance;
  SoundManager* sound = SoundManager::instance;
  if (go.CompareTag("Dots")) {
    if (!InGameplay()) return;
    bool aboard = PlayerController::instance->playerState == Player::Occupied;
    if (aboard) ++gm->pickDotCounter;
    gm->CalculatePathDistance(aboard);
    // A stretch trigger may carry the tag too; it hides itself once it has opened its stretch.
    if (!go.GetComponent<Path>()) go.SetActive(false);
  } else if (go.CompareTag("Money")) {
    if (!InGameplay()) return;
    if (sound) sound->PlayGeneralAudioClip(sound->collect);
    go.SetActive(false);
    CoinSystem::instance->AddCoin(Random::Range(10, 41), "roadside");
    if (sound) sound->VibrateController(1);
  } else if (go.CompareTag("CheckPoint")) {
    // The checkpoint's own trigger reacts.
  } else if (go.CompareTag("Bridge") || go.CompareTag("Fuel_Station")) {
    // Such zones come in pairs: the pitch stops at one and resumes at the next.
    MovementContoller::instance->isBridge = !MovementContoller::instance->isBridge;
  } else if (go.CompareTag("GiftTrigger")) {
    if (sound) sound->PlayGeneralAudioClip(sound->collect);
    if (auto* spin = go.GetComponent<RotateMe>()) spin->SetEnabled(false);
    if (auto* animator = go.GetComponent<Animator>()) animator->SetEnabled(true);
    GiftTrigger = &go;
    StartCoroutine(DestroyGift(1.8f));
  }
}

Routine PlayerTrigger::DestroyGift(float delay) {
  co_await WaitForSeconds(delay);
  // Whatever gift was touched last goes, as with a delayed call on the field.
  if (GiftTrigger) gameObject().world().Destroy(GiftTrigger.Get());
}

void PlayerTrigger::OnCollisionEnter(Collision& collision) {
  if (collision.gameObject && collision.gameObject->CompareTag("props"))
    SoundManager::instance->PlayPropHitSound();
}
