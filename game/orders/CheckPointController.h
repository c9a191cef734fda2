#pragma once
// A checkpoint along the way: passed during play, it raises its side prop, plays the collect sound,
// marks its map marker reached and shows the checkpoint banner for 1.5 s of real time. Nothing
// resets it; passing it again repeats the reaction.
#include "engine/core/Object.h"
#include "engine/fx/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/tasks/Routine.h"

class CheckPointController : public dt::Component {
 public:
  dt::Handle<dt::Animator> sidePropAnimator;  // its object and itself are switched on when reached
  dt::Handle<dt::Animator> pointMapAnimator;  // bool "isReach"

  void OnTriggerEnter(dt::Collider& other) override;
  void SidePropController(bool flag);
  dt::Routine CheckPointDisplay(float _time);
};
