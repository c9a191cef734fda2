#pragma once
// The chase behaviour of a camera: keeps it behind and above its target, easing toward the chase
// point every frame after all per-frame updates, and turns it to look at the target.
//
// Chase point = target position - followDistance x the target's heading (on the ground) + offset,
// the offset in world axes. The approach uses real time, so the camera keeps settling while the
// game is paused or frozen on a win or fail screen. With the defaults it is the plain chase of a
// point five units behind the target, looking at the target itself; the scene sets a longer
// distance, a height and a look-ahead for the views the game uses.
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace dt {
class GameObject;
}

class CameraFollower : public dt::Component {
 public:
  dt::Handle<dt::GameObject> target;        // what the camera follows; none: it stays where it is
  dt::Vector3 offset{0, 5, -10};            // added to the chase point in world axes
  float smoothSpeed = 5;                    // approach rate per second of real time
  float followDistance = 5;                 // how far behind the target, along its heading
  float lookAhead = 0;                      // looks this far ahead of the target along its heading
  float lookHeight = 0;                     // ... and this high above it
  // How fast the heading the camera uses turns after the target's, per second of real time; 0
  // takes the target's heading as it is. A little lag keeps a corner from swinging the view round.
  float turnSmoothSpeed = 0;
  // A target that jumps farther than this between two frames was moved, not driven (the next level
  // shown without a reload): the camera cuts to it instead of gliding across the town. 0: never.
  float cutDistance = 0;

  // Where the camera is heading for now (the chase point) and what it looks at.
  dt::Vector3 ChasePoint() const;
  dt::Vector3 LookPoint() const;
  // Puts the camera on its chase point at once (a new level, a cut).
  void SnapToTarget();

  // A camera that is switched on starts on its chase point rather than gliding in from where it
  // was left.
  void OnEnable() override;
  void LateUpdate() override;

 private:
  dt::Vector3 TargetHeading() const;
  dt::Vector3 Heading() const;

  dt::Vector3 heading_{0, 0, 1};  // the eased heading, when turnSmoothSpeed > 0
  bool hasHeading_ = false;
  dt::Vector3 lastTarget_{0};     // where the target stood at the last update
  bool hasLastTarget_ = false;
};

// Gives each camera of the set its chase behaviour toward `target`: the first a view from behind
// and above, the second from high above, the third low behind the vehicle. Cameras past the third
// get the first one's settings.
void AttachChaseCameras(const std::vector<dt::Handle<dt::GameObject>>& cameras, dt::GameObject* target);
