#include "game/orders/FurnitureManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"

using namespace dt;

void FurnitureManager::Start() {
  if (collected_) return;  // an early ModelActivator already collected the models and chose one
  GetModels();
  All_OFF();
}

void FurnitureManager::EnsureModels() {
  if (!collected_) GetModels();
}

void FurnitureManager::GetModels() {
  collected_ = true;
  if (!furnitureContainer) {
    Debug::LogWarning("FurnitureManager '" + gameObject().name + "' has no furniture container");
    return;
  }
  for (Transform* child : furnitureContainer->transform().children())
    furnitureModels.emplace_back(&child->gameObject());
}

void FurnitureManager::All_OFF() {
  for (auto& model : furnitureModels)
    if (model) model->SetActive(false);
}

void FurnitureManager::ModelActivator(bool flag) {
  GameManger* gm = GameManger::instance;
  if (!gm || gm->currentVehicle != VehicleTypes::TRUCK) return;
  EnsureModels();
  All_OFF();
  if (!flag) {
    if (smokeParticleSystem) smokeParticleSystem->Play();
    return;
  }
  if (furnitureModels.empty()) {
    Debug::LogError("FurnitureManager '" + gameObject().name + "' has no furniture models to show");
    return;
  }
  randomIndex = Random::Range(0, int(furnitureModels.size()));
  if (PlayerController::instance) PlayerController::instance->activeFurnitureIndex = randomIndex;
  if (furnitureModels[size_t(randomIndex)]) furnitureModels[size_t(randomIndex)]->SetActive(true);
}

void FurnitureManager::FurnitureActivator(bool flag, float delay) {
  if (!gameObject().activeInHierarchy()) {
    Debug::LogWarning("FurnitureManager '" + gameObject().name + "' is hidden: its load cannot change");
    return;
  }
  StartCoroutine(FurnitureModelOff(delay, flag));
}

Routine FurnitureManager::FurnitureModelOff(float delay, bool flag) {
  EnsureModels();
  if (smokeParticleSystem) smokeParticleSystem->Play();
  co_await WaitForSecondsRealtime(delay);
  int index = PlayerController::instance ? PlayerController::instance->activeFurnitureIndex : randomIndex;
  if (index < 0 || index >= int(furnitureModels.size())) {
    Debug::LogError(Format("FurnitureManager '{0}' has no furniture model {1}", gameObject().name, index));
    co_return;
  }
  if (furnitureModels[size_t(index)]) furnitureModels[size_t(index)]->SetActive(flag);
}
