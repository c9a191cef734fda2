#pragma once
// A constant spin about the object's own axes, in degrees per second of real time (gifts, coins).
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

class RotateMe : public dt::Component {
 public:
  float xSpeed = 0, ySpeed = 50, zSpeed = 0;

  void Update() override {
    dt::Transform& t = transform();
    t.localRotation = t.localRotation * dt::math::Euler(dt::Vector3(xSpeed, ySpeed, zSpeed) * dt::Time::unscaledDeltaTime());
  }
};
