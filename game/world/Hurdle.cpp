/*
 * Picks the body a hazard shows, stops a traffic car while something blocks its way, and turns
 * contact with the player into a crash. Start leaves the shown body in instantiatedCar, which
 * BodyCollider reads later. Each Update first checks the spline for a loop jump, then lets a
 * traffic car's ray switch componentToToggle. OnCollisionEnter sets isHit, which ends that
 * look-ahead for good.
 */
#include "game/world/Hurdle.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/fx/Animator.h"
#include "engine/scene/World.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/flow/SoundManager.h"

using namespace dt;

namespace {
void SetLayerRecursively(GameObject& go, int layer) {
  go.layer = layer;
  for (Transform* child : go.transform().children()) SetLayerRecursively(child->gameObject(), layer);
}

Animator* AnimatorOf(GameObject& go) {
  if (auto* a = go.GetComponent<Animator>()) return a;
  return go.GetComponentInChildren<Animator>(true);
}
}  // namespace

void Hurdle::Start() {
  World& world = gameObject().world();
  // The flags pick exactly one branch. With both isTrain and isHuman set none of them runs, yet
  // the hurdle still registers below.
  if (!isTrain && !isHuman) {
    if (AI_Cars.empty() || !position) {
      Debug::LogWarning(Format("Hurdle {0}: a traffic car without models or a place for them", gameObject().name));
    } else {
      const int index = Random::Range(0, int(AI_Cars.size()));
      // Copy the list first: Destroy only marks, but the walk must not depend on that.
      Transform::ChildList old = position->transform().children();
      for (Transform* child : old) world.Destroy(&child->gameObject());
      Transform& at = position->transform();
      // Created at the place's pose and parented to it, so the next Start-time clearing of that
      // place's children would remove it too.
      GameObject* car = world.Instantiate(AI_Cars[index], at.position(), at.rotation(), &at);
      instantiatedCar = car;
      if (car) car->SetActive(true);
    }
  } else if (isHuman && !isTrain) {
    if (humanDummy) {
      humanDummy->SetActive(true);
      if (humanRagdoll) humanRagdoll->SetActive(false);
      instantiatedCar = humanDummy;
      SetLayerRecursively(*humanDummy, 0);
      humanDummy->SetActive(true);
      if (Animator* anim = AnimatorOf(*humanDummy)) anim->SetBool("walk", true);
      // The figure's own body would fight the hurdle's mover: it goes now, before the physics phase.
      if (auto* body = humanDummy->GetComponent<Rigidbody>()) world.DestroyImmediate(body);
    } else {
      Debug::LogWarning(Format("Hurdle {0}: a pedestrian without a walking figure", gameObject().name));
    }
  } else if (isTrain && !isHuman) {
    if (!TrainModels.empty()) {
      const int index = Random::Range(0, int(TrainModels.size()));
      if (TrainModels[index]) TrainModels[index]->SetActive(true);
    }
    // A train's collider sits on this object, not on the shown model, so BodyCollider must look
    // here.
    instantiatedCar = &gameObject();
  }
  // Needs GameManger::instance to exist before this Start runs.
  GameManger::instance->trafficHurdle.emplace_back(this);
}

void Hurdle::TeleportAcrossTheLoop() {
  SplineAnimate* mover = spline.Get();
  if (!mover || !mover->Container() || mover->loopMode != SplineAnimate::LoopMode::Loop) return;
  const float now = mover->distance;
  // Whichever of the mover and this component updates first, the jump is caught before physics.
  const bool wrapped = lastDistance_ >= 0 && now < lastDistance_;
  // Predicts a wrap in the coming step: at distance 99.5 of 100, speed 10 and a 0.1 s frame reach
  // 100.5. If the mover already stepped, distance has fallen, say from 99.5 to 0.5, and wrapped
  // catches it. The initial lastDistance_ of -1 keeps the first frame from counting as a wrap.
  const bool wraps = mover->isActiveAndEnabled() && mover->IsPlaying() &&
                     now + mover->MaxSpeed * Time::deltaTime() >= mover->Container()->Length();
  lastDistance_ = now;
  if (wrapped || wraps)
    if (auto* body = GetComponent<Rigidbody>()) body->Teleport();
}

void Hurdle::Update() {
  TeleportAcrossTheLoop();
  if (isTrain || isHuman || isHit) return;
  if (!rayCastPosition) return;
  Transform& origin = rayCastPosition->transform();
  // Only solid bodies block the way: the route's triggers (dots, stretches) lie on the same layers.
  const bool blocked = Physics::Raycast(origin.position(), origin.forward(), rayDistance, hurdleLayerMask,
                                        QueryTriggerInteraction::Ignore);
  if (componentToToggle) componentToToggle->SetEnabled(!blocked);
}

void Hurdle::OnCollisionEnter(Collision& collision) {
  GameManger* gm = GameManger::instance;
  if (!collision.gameObject || !collision.gameObject->CompareTag("Player")) return;
  if (!gm || gm->gameStatus != GameStaus::Gameplay) return;
  Debug::Log("Hurdle Hit");
  if (spline) spline->SetEnabled(false);
  // Makes Update return early, so a clear ray cannot enable componentToToggle again after the
  // crash.
  isHit = true;
  SoundManager::instance->VibrateController(1);
  collision.gameObject->SetActive(false);
  gm->StartCoroutine(gm->GameOver(true));
  if (isHuman) {
    if (humanRagdoll) {
      // Zeroed before it is shown, so the limp figure appears at its parent's origin and
      // orientation.
      humanRagdoll->transform().localPosition = Vector3(0);
      humanRagdoll->transform().localRotation = math::Identity();
      humanRagdoll->SetActive(true);
    }
    if (humanDummy) humanDummy->SetActive(false);
    if (humanIndication) humanIndication->SetActive(false);
  }
}

Collider* Hurdle::BodyCollider() const {
  // Looks only at the body object itself; a collider on one of its children is not found.
  return instantiatedCar ? instantiatedCar->GetComponent<Collider>() : nullptr;
}
