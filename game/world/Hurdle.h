#pragma once
// A moving hazard that crosses the player's route: a traffic car, a train or a walking pedestrian,
// each on its own spline. Touching the player's vehicle during play starts the crash. Every hurdle
// registers itself in GameManger::trafficHurdle at scene start, so the revive can make all traffic
// harmless for a moment (it switches the collider of `instantiatedCar` off and enables `spline`).
#include <vector>

#include "engine/core/Object.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Prefab.h"
#include "engine/spline/SplineAnimate.h"

class Hurdle : public dt::Component {
 public:
  dt::Handle<dt::GameObject> position;  // a traffic car's model is placed here, as its only child
  std::vector<dt::Prefab> AI_Cars;      // traffic car models; a traffic car needs at least one
  bool isTrain = false;
  dt::LayerMask CarMask;                // kept for the scene; nothing reads it
  dt::Handle<dt::SplineAnimate> spline;  // moves the hurdle along its own route
  // The active body: the placed car, the pedestrian's walking figure, or this object for a train.
  // Its collider is what the revive switches off and on again.
  dt::Handle<dt::GameObject> instantiatedCar;
  float rayDistance = 10;                     // length of the look-ahead ray, world units
  dt::Handle<dt::Component> componentToToggle;  // enabled while the way ahead is clear
  dt::LayerMask hurdleLayerMask;              // what the look-ahead ray sees
  dt::Handle<dt::GameObject> rayCastPosition;  // origin of the ray; it looks along its forward axis
  bool isHit = false;                         // set once this hurdle hit the player; never cleared
  std::vector<dt::Handle<dt::GameObject>> TrainModels;  // one of them is shown at scene start
  bool isHuman = false;
  std::vector<dt::Handle<dt::GameObject>> humanModels;  // kept for the scene; nothing reads it
  dt::Handle<dt::GameObject> humanRagdoll;     // limp figure shown after the pedestrian is hit
  dt::Handle<dt::GameObject> humanDummy;       // walking figure
  dt::Handle<dt::GameObject> humanIndication;  // marker over the pedestrian, hidden when hit

  // Chooses and shows the body, then registers with the game controller.
  void Start() override;
  // Look-ahead for traffic cars that have not hit the player: the mover waits while the ray hits.
  void Update() override;
  // A collision with the "Player" object during play stops the hurdle and starts the crash; any
  // other collision, or one outside play, does nothing.
  void OnCollisionEnter(dt::Collision& collision) override;

  // The collider on `instantiatedCar` itself, or null: what the revive switches off and on.
  dt::Collider* BodyCollider() const;

 private:
  // A looping spline jumps from its end back to its start: that jump is a placement, not a drive
  // through the town, so the body is teleported instead of swept across it.
  void TeleportAcrossTheLoop();
  float lastDistance_ = -1;
};
