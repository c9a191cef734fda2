#pragma once
// A drift zone on the route. When the vehicle enters it the drift smoke and trails start (unless a
// drift effect already runs); after a hold of 0.3 s or more the body also takes the zone's drift pose
// for the current vehicle type with a skid sound, for one second of real time. A zone of kind None
// shows smoke and trails only.
#include <string_view>

#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Routine.h"
#include "game/flow/GameEnums.h"

class Skid_Draw : public dt::Component {
 public:
  Drift driftType = Drift::Left;
  dt::Handle<dt::Animator> carAnimator;  // PlayerController::carAnimator, taken at scene start

  void Start() override;
  void OnTriggerEnter(dt::Collider& other) override;
  // What the trigger runs for a "Player" collider.
  void DriftController();

  // The animator bool of a drift pose; empty for Drift::None. Types other than the three known
  // ones use the car's poses.
  static std::string_view PoseName(Drift drift, VehicleTypes type);

 private:
  // Clears every drift pose and stops the skid after one second of real time.
  dt::Routine DriftPose();
};
