#pragma once
// Spins a vehicle's wheels: the player's only while the touch pad is held (the movement sets
// isRotate), traffic cars' all the time, even while they wait. Real time, about each wheel's own axes.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class CarWheelRotate : public dt::Component {
 public:
  std::vector<dt::Handle<dt::GameObject>> leftWheel, rightWheel;
  float speed = 50;  // multiplier of the per-side spin
  dt::Vector3 leftWheelRotation{0, 0, 0}, rightWheelRotation{0, 0, 0};  // degrees per second before speed
  bool isRotate = false;
  bool isPlayerCar = false;

  void Update() override { SpinWheelController(); }
  void SpinWheelController();
  void Rotate();
};
