/*
 * Releases walkers one by one from a coroutine that Start launches, until currentCount reaches
 * maxObjects. Each round picks a random model, waits out the interval in real time, and sends a
 * new instance along the spline.
 */
#include "game/world/CivilianController.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/fx/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineAnimate.h"

using namespace dt;

void CivilianController::Start() {
  if (awam.empty() || !spawnPoint) {
    if (maxObjects > 0) Debug::LogWarning("CivilianController: no models or no spawn point, nobody walks here");
    return;
  }
  StartCoroutine(Release());
}

Routine CivilianController::Release() {
  while (currentCount < maxObjects) {
    nextModel = awam[Random::Range(0, int(awam.size()))];
    co_await WaitForSecondsRealtime(spawnInterval);
    // Checked again because the spawn point may have been destroyed during the wait.
    if (!spawnPoint) co_return;
    Transform& at = spawnPoint->transform();
    GameObject* walker = gameObject().world().Instantiate(nextModel, at.position(), math::Identity(), &at, false);
    if (!walker) co_return;
    // Kinematic: the path moves it, and a falling body would fight the path every frame.
    auto* body = walker->GetComponent<Rigidbody>();
    if (!body) body = walker->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    auto* mover = walker->AddComponent<SplineAnimate>();
    mover->MaxSpeed = kWalkSpeed;
    mover->SetContainer(spline.Get());
    // Comes after the body and the path mover are set up, so the walker does not become active
    // half configured.
    walker->SetActive(true);
    if (auto* anim = walker->GetComponent<Animator>()) anim->SetBool("walk", true);
    ++currentCount;
  }
}
