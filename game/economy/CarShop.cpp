#include "game/economy/CarShop.h"

#include <cmath>

#include "engine/scene/Transform.h"
#include "engine/tasks/DeferredTasks.h"

using namespace dt;

void CarShop::Awake() {
  if (!instance) instance = this;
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
