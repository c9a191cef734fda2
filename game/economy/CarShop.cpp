#include "game/economy/CarShop.h"

#include <cmath>

#include "engine/prefs/PlayerPrefs.h"
#include "engine/scene/Transform.h"
#include "engine/tasks/DeferredTasks.h"
#include "game/driving/MovementContoller.h"
#include "game/flow/GameManger.h"
#include "game/flow/SavedKeys.h"

using namespace dt;

void CarShop::Awake() {
  if (!instance) instance = this;
}

void CarShop::Start() {
  GameManger* gm = GameManger::instance;
  if (!gm) return;
  int car = PlayerPrefs::GetInt(SavedKeys::PlayerCar, 0);
  if (car < 0 || car >= int(gm->vehicleModels.size())) car = 0;
  if (gm->vehicleModels.empty()) return;
  VehicleTypes type = gm->vehicleModels[size_t(car)].VehicleType;
  for (const auto& entry : gm->vehicleData)
    if (entry.vehicleType == type) vehicleSpeed = PlayerPrefs::GetFloat(SavedKeys::VehicleSpeed(car), entry.movementSpeed);
  if (MovementContoller::instance) MovementContoller::instance->SetCarAttributes();
}

void CarShop::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void CarShop::INFO(const std::string& _infoText) {
  if (!restrictedButtonDisplay) return;
  restrictedButtonDisplay->text = "REQUIRED <color=#FEFF00>" + _infoText + "</color>";
  Transform* holder = restrictedButtonDisplay->transform().parent();
  if (!holder) return;
  holder->gameObject().SetActive(true);
  ObjectActivator(&holder->gameObject(), 3, false);
}

Routine CarShop::MystryCarDelay() { co_return; }

void CarShop::CheckFirstTimeDrive(BuyButtonAction*) {}

void CarShop::ObjectActivator(GameObject* target, float Delay, bool flag) {
  Handle<GameObject> h(target);
  DeferredTasks::After(std::floor(Delay * 1000.0) / 1000.0, [h, flag] {
    if (h) h->SetActive(flag);
  });
}
