/*
 * Picks a furniture model at random for a truck and lets other copies repeat the pick through
 * PlayerController::activeFurnitureIndex. ModelActivator acts at once and writes the index;
 * FurnitureActivator only reads it, inside the routine it starts, and has no truck check of its
 * own. Either can come before Start, so both paths make sure the models are collected.
 */
#include "game/orders/FurnitureManager.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/driving/PlayerController.h"
#include "game/flow/GameManger.h"
#include "game/orders/LoadModels.h"

using namespace dt;

namespace {
constexpr load_models::Names kNames{"FurnitureManager", "furniture"};
}  // namespace

void FurnitureManager::Start() {
  if (collected_) return;  // an early ModelActivator already collected the models and chose one
  GetModels();
  All_OFF();
}

void FurnitureManager::EnsureModels() {
  if (!collected_) GetModels();
}

void FurnitureManager::GetModels() {
  // Set even if the container turns out to be missing, so EnsureModels does not retry and repeat
  // the warning.
  collected_ = true;
  load_models::Collect(*this, kNames, furnitureContainer, furnitureModels);
}

void FurnitureManager::All_OFF() { load_models::HideAll(furnitureModels); }

void FurnitureManager::ModelActivator(bool flag) {
  GameManger* gm = GameManger::instance;
  if (!gm || gm->currentVehicle != VehicleTypes::TRUCK) return;
  EnsureModels();
  All_OFF();
  if (!flag) {
    if (smokeParticleSystem) smokeParticleSystem->Play();
    return;
  }
  // Checked before the draw, since an empty set has no valid index to store.
  if (furnitureModels.empty()) {
    Debug::LogError("FurnitureManager '" + gameObject().name + "' has no furniture models to show");
    return;
  }
  randomIndex = Random::Range(0, int(furnitureModels.size()));
  PlayerController::instance->activeFurnitureIndex = randomIndex;
  if (furnitureModels[size_t(randomIndex)]) furnitureModels[size_t(randomIndex)]->SetActive(true);
}

void FurnitureManager::FurnitureActivator(bool flag, float delay) {
  if (load_models::CanChange(*this, kNames)) StartCoroutine(FurnitureModelOff(delay, flag));
}

Routine FurnitureManager::FurnitureModelOff(float delay, bool flag) {
  EnsureModels();
  return load_models::PuffThenShow(*this, kNames, furnitureModels, smokeParticleSystem, delay, flag, [this] {
    return PlayerController::instance->activeFurnitureIndex;
  });
}
