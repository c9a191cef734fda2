#pragma once
// The player vehicle's occupancy state, its messages above the vehicle or in the HUD, its small
// world-space canvases (turned to the active camera every frame) and its collision box, sized to the
// vehicle type. One per scene, reached through `instance`.
#include <string>
#include <type_traits>

#include "engine/audio/AudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneInstance.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/GameEnums.h"

class NavmeshPathDraw;  // the guide line to the destination, drawn by the pick-up and drop-off points

class PlayerController : public dt::Component {
 public:
  static inline dt::SceneInstance<PlayerController> instance;

  // Occupied while a passenger or load is aboard, Fuelling at a station; written by the stops only.
  Player playerState = Player::None;
  // Waiting while the vehicle must stand (boarding, leaving); the movement reads it every frame.
  Player isPlayerWait = Player::None;
  dt::Handle<dt::Animator> carAnimator;  // drift poses of the body
  dt::Handle<NavmeshPathDraw> navmeshPathDraw;
  dt::Handle<dt::AudioSource> audioSource;          // the vehicle's one-shots (the skid)
  dt::Handle<dt::AudioSource> carBrakeAudioSource;  // the brake
  dt::Handle<dt::Canvas> massegeCanvas;             // world-space message bubble above the vehicle
  dt::Handle<dt::Text> massageDisplayText;
  std::string findPassenger = "Find Passenger";  // the idle message
  dt::Handle<dt::GameObject> rightPoint, leftPoint;  // door points where customers get in and out
  dt::Handle<dt::GameObject> breakLight;             // the current model's, registered by BreakLight
  bool isCarObjectiveDisplay = false;  // messages in the bubble when true, in the HUD prompt when false
  dt::Vector3 carColliderSize{2.0f, 1.6f, 4.4f}, bikieColliderSize{1.0f, 1.6f, 2.2f},
      truckColliderSize{2.6f, 3.0f, 7.0f};
  dt::Handle<dt::GameObject> collisionDetector;  // carries the box collider that traffic hits
  int activeFurnitureIndex = 0, activeBoxIndex = 0, activeSubBoxIndex = 0;
  dt::Handle<dt::GameObject> fuelImageParent;
  dt::Handle<dt::Image> fuelFill;
  dt::Handle<dt::GameObject> fuelDeductionCanvas;
  dt::Handle<dt::Text> fuelCutAmountDisplay;
  dt::Handle<dt::GameObject> fuelVehicleCanvas;  // fuel sign shown during a fuel level
  dt::Handle<dt::GameObject> bikeFuelCanvas, carFuelCanvas, truckFuelCanvas;
  dt::Handle<dt::GameObject> needMaintenanceParticles;  // carries DamageParticles
  dt::Handle<dt::GameObject> bikeRepaingCanvas, carRepaingCanvas, truckRepaingCanvas;

  void Awake() override;
  void Start() override;  // "Find Passenger" for 5 seconds
  void Update() override;

  // A routine for the caller to start on this controller: shows the text for some seconds of real
  // time. Overlapping messages share the targets: the first to end hides them, the last text wins.
  dt::Routine DisplayMassage(std::string massege, float massageDisapearedTime);
  // Sets the text and shows or hides the target at once. Only a real bool picks this one, so a
  // whole number of seconds still starts the routine above.
  template <class Flag, std::enable_if_t<std::is_same_v<Flag, bool>, int> = 0>
  void DisplayMassage(const std::string& massege, Flag flag) {
    ShowMessage(massege, flag);
  }
  // The collision box takes the size of GameManger::currentVehicle's type.
  void CollitionSizeController();

 private:
  void ShowMessage(const std::string& massege, bool flag);
};
