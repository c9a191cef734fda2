#pragma once
// Places the selected vehicle model under the player object. One per scene.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class Car_Random : public dt::Component {
 public:
  static inline Car_Random* instance = nullptr;

  dt::Handle<dt::GameObject> carPosition;  // the model is placed under this
  bool random = true;                      // pick a random model instead of the saved one
  dt::Handle<dt::GameObject> instantiatedCar;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Places the saved (or a random) model; `index` is not used.
  void CarActivatorController(int index);

 private:
  void CarPosition(int index);
};
