#pragma once
// Places the selected vehicle model under the player object and tells the movement and the player
// controller that it changed (speed, engine sounds, collision box). One per scene.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneInstance.h"

class Car_Random : public dt::Component {
 public:
  static inline dt::SceneInstance<Car_Random> instance;

  dt::Handle<dt::GameObject> carPosition;  // the model is placed under this
  bool random = true;                      // pick a random model instead of the saved one
  dt::Handle<dt::GameObject> instantiatedCar;
  int placedIndex = -1;  // catalogue index of the model in place, a temporary change included

  void Awake() override;
  void Start() override;

  // Places the saved (or a random) model; `index` is not used.
  void CarActivatorController(int index);
  // Places model `index` for the current order only: "PlayerCar" is neither read nor written.
  // An index outside the catalogue is logged and changes nothing.
  void ChangeCarTemporary(int index);
  // Saves `index` as the player's vehicle and places it (random is switched off).
  void ChangeCar(int index);

 private:
  void CarPosition(int index);
  bool ValidIndex(int index) const;
  void ModelChanged();
};
