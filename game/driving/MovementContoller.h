#pragma once
// Turns the touch pad into motion along the route. The vehicle rides a spline animator: holding the
// pad enables it (full speed at once), releasing lets the vehicle coast 0.15 s of real time and then
// disables it, so it stands exactly where it is. Also drives the engine volume, the brake lights,
// the one-degree body pitch, the wheel spin flag, skid trails with the brake sound after a long hold,
// and the drift smoke. One per scene, on the player object.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneInstance.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/tasks/Routine.h"
#include "engine/ui/Image.h"
#include "game/flow/GameManger.h"

class CarWheelRotate;

class MovementContoller : public dt::Component {
 public:
  static inline dt::SceneInstance<MovementContoller> instance;

  // Enabled exactly while the vehicle moves; the spline animator when the scene leaves it empty.
  dt::Handle<dt::Component> componentToToggle;
  dt::Handle<dt::Image> touchpad;  // taken from GameManger::touchpad until set
  std::vector<dt::Handle<dt::ParticleSystem>> smokeParticles, smokeScooterParticles;
  std::vector<dt::Handle<dt::TrailRenderer>> trailRenderers, trailScooterRenderers;
  // The running drift effect; a drift zone starts one only while !_activeDriftRoutine.IsRunning().
  dt::Coroutine _activeDriftRoutine;
  dt::Handle<dt::AudioSource> audioSource;  // the engine loop
  float Speed = 5;        // what SpeedController(false) sets
  float speedFactor = 2;  // speed gained per second by SpeedController(true)
  dt::Handle<dt::SplineAnimate> spline;  // set at scene start
  float maxValue = 50;    // upper bound of SpeedController(true)
  float touchTime = 0;    // real seconds the pad has been held in this press; 0 while not held
  // Set by a release, cleared only by the next press: one stop routine per release.
  dt::Coroutine _activeStopRoutine;
  dt::Handle<CarWheelRotate> carWheelRotate;  // of the current model
  bool isCarBrakeSound = true;  // the brake may sound when the vehicle stops
  bool isBridge = false;        // while true the body pitch is left alone
  std::vector<GameManger::VehicleData> vehicleData;  // copied at scene start

  void Awake() override;
  void Start() override;
  // The drive step: after every per-frame update, so the pad state of this frame decides.
  void LateUpdate() override;

  // The held (true) or released (false) state for one frame.
  void MovementController(bool flag);
  // The drift smoke and trails for 2 s of real time, only after a hold of 0.3 s or more.
  dt::Routine OnDrift();
  // The shop's speed for the driven vehicle and the engine sounds of the current vehicle type.
  void SetCarAttributes();
  // With true, speed + speedFactor per second up to maxValue; with false, Speed.
  // Speed adjustments. Nothing calls or binds them yet: kept for controls that a later screen may bind.
  void SpeedController(bool flag);
  void IncreaseSpeedManuly(float number);

 private:
  bool IsTouchingTouchpad() const;
  void CarBodyEffect(bool flag);
  void LightController(bool flag);
  dt::Routine StopCar(float stopingTime);
  void CarBrakeSound();
  void EaseVolume(float target);
  dt::SplineAnimate* Animator();
};
