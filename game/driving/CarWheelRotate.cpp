/*
 * Adds a small turn to each wheel that is set, with separate angles for left and right.
 */
#include "game/driving/CarWheelRotate.h"

#include "engine/core/Time.h"

using namespace dt;

void CarWheelRotate::SpinWheelController() {
  if (isRotate || !isPlayerCar) Rotate();
}

void CarWheelRotate::Rotate() {
  float step = speed * Time::unscaledDeltaTime();
  auto turn = [step](const std::vector<Handle<GameObject>>& wheels, const Vector3& perSecond) {
    // At speed 50 a frame of 0.02 s gives step 1, so the wheel turns by perSecond itself.
    Quaternion by = math::Euler(perSecond * step);
    for (const auto& wheel : wheels)
      if (wheel) wheel->transform().localRotation = wheel->transform().localRotation * by;
  };
  turn(leftWheel, leftWheelRotation);
  turn(rightWheel, rightWheelRotation);
}
