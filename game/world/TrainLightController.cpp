/*
 * A train's entry starts the coroutine, which raises isTrainComing; LateUpdate blinks the lamps
 * only under that flag, and the coroutine's end lowers it before darkening them, so no later blink
 * relights them.
 */
#include "game/world/TrainLightController.h"

#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "game/flow/GameManger.h"

using namespace dt;

namespace {
void Show(const Handle<GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

float TrainLightController::DistanceToPlayer() const {
  GameManger* gm = GameManger::instance;
  if (!gm || !gm->playerModel) return std::numeric_limits<float>::infinity();
  return glm::distance(transform().position(), gm->playerModel->transform().position());
}

void TrainLightController::Update() {
  if (trainSound && DistanceToPlayer() > kSilenceDistance) trainSound->Stop();
}

void TrainLightController::LateUpdate() {
  if (!isTrainComing) return;
  const float p = Time::time() * speed;
  // A triangle wave, 0 up to 2 and back over 4 units of p: p = 0.5 gives q = 0.5 and Red, p = 2.5
  // gives 1.5 and Green, while exactly p = 2 gives k = 2 and darkens both.
  const float q = 2 - std::abs(std::fmod(p, 4.0f) - 2);
  const int k = int(std::floor(q));
  Show(Red, k == 0);
  Show(Green, k == 1);
}

void TrainLightController::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Train")) return;
  StartCoroutine(EffectController(2));
  if (!trainSound) return;
  if (DistanceToPlayer() < kBellDistance)
    trainSound->Play();
  else
    trainSound->Stop();
}

Routine TrainLightController::EffectController(float time) {
  isTrainComing = true;
  Show(Red, true);
  Show(Green, true);
  co_await WaitForSecondsRealtime(time);
  if (trainSound) trainSound->Stop();
  isTrainComing = false;
  Show(Red, false);
  Show(Green, false);
}
