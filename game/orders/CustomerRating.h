#pragma once
// A star rating popup. After a drop-off the customer's stars (3 to 5) light one after another within
// one second of real time, then the popup closes. Registers itself with the game controller when it
// starts; while the popup shows, no HUD message covers it.
#include <vector>

#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

class CustomerRating : public dt::Component {
 public:
  std::vector<dt::Handle<dt::GameObject>> starsFill;  // the lit stars in lighting order; at least 5
  dt::Handle<dt::GameObject> dataHolder;              // the popup
  dt::Handle<dt::Animator> animatorPopup;             // bool "PanelOff"; taken from dataHolder at start

  void Start() override;
  void LateUpdate() override;

  // Lights min(max(stars, 3), 5) stars: 0 to 3 give three, 4 four, 5 and more five.
  void ActivateStars(int totalStars);
  dt::Routine SpawningStars(int totalStars);
  void All_StarsOFF();
  // After `Delay` seconds of real time (whole milliseconds) shows or hides `target`; 0 acts at once.
  void ObjectActivator(dt::GameObject* target, float Delay, bool flag);
};
