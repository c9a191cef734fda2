#pragma once
// A level crossing's signal. A collider tagged "Train" entering the crossing's trigger starts a
// two-second warning (real time): the two lamps take turns on game time, and the crossing's bell
// rings when the player's vehicle is near. Far from the crossing the bell is cut.
#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

class TrainLightController : public dt::Component {
 public:
  // The vehicle rings the bell when a train enters closer than this, and cuts it beyond kSilenceDistance.
  static constexpr float kBellDistance = 40;
  static constexpr float kSilenceDistance = 80;

  dt::Handle<dt::GameObject> Red;    // first lamp
  dt::Handle<dt::GameObject> Green;  // second lamp
  float speed = 1;                   // blink rate factor
  bool isTrainComing = false;        // true while a warning runs
  dt::Handle<dt::AudioSource> trainSound;

  void Update() override;      // cuts the bell once the vehicle is far away
  void LateUpdate() override;  // the blink, on game time
  void OnTriggerEnter(dt::Collider& other) override;

  // Shows both lamps for `time` seconds of real time, then stops the bell and darkens them. Each
  // train starts its own; the first to end clears the warning.
  dt::Routine EffectController(float time);

 private:
  // Distance from the crossing to the player's vehicle; infinite when there is none.
  float DistanceToPlayer() const;
};
