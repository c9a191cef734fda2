#include "game/driving/MovementContoller.h"

#include "engine/scene/GameObject.h"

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

void MovementContoller::SetCarAttributes() {}
