#pragma once
// A stretch trigger: when the vehicle enters it, the distance bar goes, and one second of real time
// later the dot groups of the next stretch are shown, the trigger hides itself and the trip counter
// restarts on pathPoints[0] (only while something is aboard; otherwise the bar stays hidden).
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tasks/Routine.h"

class Path : public dt::Component {
 public:
  // The groups this stretch opens, normally hidden at level start; entry 0 is counted for the bar.
  std::vector<dt::Handle<dt::GameObject>> pathPoints;

  // Every entry by the vehicle starts its own routine, whatever the game status.
  void OnTriggerEnter(dt::Collider& other) override;
  dt::Routine DrawNewPath(float _time);
  void GetDotsCount();
};
