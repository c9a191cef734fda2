#pragma once
// Lets a vehicle body tremble during play: every frame after the updates, while the game status is
// Gameplay, the body sits at its start pose plus a small offset and turn drawn from smooth noise.
// Outside play the body keeps whatever pose it last had; with isCarShake off it is held at its start
// pose. Changes nothing but its own object's local pose.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"

class CarBodyShake : public dt::Component {
 public:
  static inline dt::SceneInstance<CarBodyShake> instance;  // the first one created

  float shakeIntensity = 0.1f;  // largest position offset, world units
  float shakeSpeed = 5;         // travel through the noise per second of game time
  float rotationIntensity = 1;  // largest turn, degrees
  dt::Vector3 originalPosition{0.0f};                 // local pose at scene start
  dt::Quaternion originalRotation{1, 0, 0, 0};
  float timeOffset = 0;         // where in the noise this body starts, 0..100, drawn at scene start
  bool isCarShake = true;

  void Awake() override;
  void Start() override;
  void LateUpdate() override;
};

namespace body_shake {
// Smooth two-dimensional gradient noise in 0..1: 0.5 on every lattice point, continuous everywhere,
// the same value for the same point.
float PerlinNoise(float x, float y);
}  // namespace body_shake
