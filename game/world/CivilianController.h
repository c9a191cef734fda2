#pragma once
// Releases harmless passers-by onto a walking path one by one, every `spawnInterval` seconds of real
// time, until `maxObjects` walk it. They are children of `spawnPoint` and follow `spline` at 2 units
// per second with the spline animator's default looping. Nothing of the game's rules reads them.
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/spline/SplineContainer.h"
#include "engine/tasks/Routine.h"

class CivilianController : public dt::Component {
 public:
  static constexpr float kWalkSpeed = 2;

  dt::Prefab nextModel;            // the model drawn for the next release
  std::vector<dt::Prefab> awam;    // models to draw from
  dt::Handle<dt::GameObject> spawnPoint;
  int maxObjects = 10;
  float spawnInterval = 2;
  dt::Handle<dt::SplineContainer> spline;
  int currentCount = 0;            // released so far

  void Start() override;  // starts the release routine

 private:
  dt::Routine Release();
};
