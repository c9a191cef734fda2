#pragma once
// Turns the touch pad into motion along the route. One per scene, on the player object.
// TODO: filled in with the vehicle movement: drive step, coasting stop, engine volume, body pitch.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/spline/SplineAnimate.h"
#include "game/flow/GameManger.h"

class MovementContoller : public dt::Component {
 public:
  static inline MovementContoller* instance = nullptr;

  dt::Handle<dt::Component> componentToToggle;
  dt::Handle<dt::AudioSource> audioSource;  // the engine loop
  dt::Handle<dt::SplineAnimate> spline;     // set at scene start
  std::vector<GameManger::VehicleData> vehicleData;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // Applies the selected vehicle's speed and sounds.
  // TODO: filled in with the vehicle movement and the speed upgrades (only the sounds yet; the
  // speed comes from the shop's upgrade state).
  void SetCarAttributes();
};
