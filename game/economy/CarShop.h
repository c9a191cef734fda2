#pragma once
// The garage. One per scene.
// TODO: filled in with the shop: buttons, buying, selection, gift bar, first-drive celebration.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class BuyButtonAction;

class CarShop : public dt::Component {
 public:
  static inline CarShop* instance = nullptr;

  std::vector<dt::Handle<dt::GameObject>> buyButtonList;  // entry i: the button of catalogue index i
  dt::Handle<dt::Text> restrictedButtonDisplay;           // its parent object is the message holder
  dt::Handle<dt::GameObject> driveButton;
  dt::Handle<dt::GameObject> needMaintenanceParticles;
  dt::Handle<dt::Image> carDisplay;  // picture of the selected vehicle
  float vehicleSpeed = 0;  // the driven vehicle's top speed; the movement applies it


  void Awake() override;
  // TODO: filled in with the shop (buttons, LoadUpgradeInfo). Until then the driven vehicle's speed
  // ("VehicleSpeed{0}", else its type's base speed) is loaded here and applied to the movement.
  void Start() override;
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
