#include "game/driving/MovementContoller.h"

#include "engine/scene/GameObject.h"
#include "game/flow/SoundManager.h"

using namespace dt;

void MovementContoller::Awake() {
  if (!instance) instance = this;
}

void MovementContoller::Start() {
  if (!componentToToggle) componentToToggle = Handle<Component>(GetComponent<SplineAnimate>());
  spline = GetComponent<SplineAnimate>();
  if (GameManger::instance) vehicleData = GameManger::instance->vehicleData;
}

void MovementContoller::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void MovementContoller::SetCarAttributes() {
  if (vehicleData.empty() || !GameManger::instance) return;
  for (const auto& entry : vehicleData) {
    if (entry.vehicleType != GameManger::instance->currentVehicle) continue;
    if (audioSource) audioSource->clip = entry.carEngineSound;
    if (SoundManager::instance) SoundManager::instance->startEngineSound = entry.vehicleStartEngineSound;
  }
}
