#pragma once
// The garage. One per scene.
// TODO: filled in with the shop: buttons, buying, selection, gift bar, first-drive celebration.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Text.h"

class BuyButtonAction;

class CarShop : public dt::Component {
 public:
  static inline CarShop* instance = nullptr;

  std::vector<dt::Handle<dt::GameObject>> buyButtonList;  // entry i: the button of catalogue index i
  dt::Handle<dt::Text> restrictedButtonDisplay;           // its parent object is the message holder
  dt::Handle<dt::GameObject> driveButton;
  dt::Handle<dt::GameObject> needMaintenanceParticles;
  float vehicleSpeed = 0;

  void Awake() override;
  void OnDestroy() override;

  // "REQUIRED <color=#FEFF00>" + text + "</color>" in the message holder, hidden 3 seconds later.
  void INFO(const std::string& _infoText);
  // The level-win gift bar.
  // TODO: filled in with the level-win gift vehicle (ends at once).
  dt::Routine MystryCarDelay();
  // Offers a first drive of a newly obtained vehicle.
  // TODO: filled in with the shop (does nothing yet).
  void CheckFirstTimeDrive(BuyButtonAction* action);

 private:
  void ObjectActivator(dt::GameObject* target, float Delay, bool flag);
};
