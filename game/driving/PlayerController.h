#pragma once
// The player vehicle's occupancy state and its small world-space widgets. One per scene.
// TODO: filled in with the player vehicle: messages, canvases facing the camera, collision sizing.
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "game/flow/GameEnums.h"

class PlayerController : public dt::Component {
 public:
  static inline PlayerController* instance = nullptr;

  Player playerState = Player::None;
  Player isPlayerWait = Player::None;
  dt::Handle<dt::GameObject> breakLight;
  dt::Handle<dt::GameObject> collisionDetector;  // carries the box collider that traffic hits
  dt::Handle<dt::GameObject> fuelVehicleCanvas;  // fuel sign shown during a fuel level
  dt::Handle<dt::GameObject> needMaintenanceParticles;
  dt::Vector3 carColliderSize{2.0f, 1.6f, 4.4f}, bikieColliderSize{1.0f, 1.6f, 2.2f},
      truckColliderSize{2.6f, 3.0f, 7.0f};

  void Awake() override {
    if (!instance) instance = this;
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};
