#pragma once
// The spline animator: moves its object along a SplineContainer's route at constant speed.
//
// While the component is enabled and playing, each Update advances `distance` by
// MaxSpeed * Time::deltaTime along the world-space arc length, then puts the object on the route there,
// facing the direction of travel with world up. Disabling the component freezes the object exactly
// where it is and enabling it continues from there; nothing else happens on enable or disable.
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/spline/SplineContainer.h"

namespace dt {

class SplineAnimate : public Component {
 public:
  enum class LoopMode {
    Once,      // stops playing at the end
    Loop,      // from the end back to the start (seamless on a closed route)
    PingPong,  // turns round at each end
  };
  enum class AlignmentMode {
    None,     // position only; rotation is left to others
    Tangent,  // forward along the direction of travel, up as close to world up as the slope allows
  };

  float MaxSpeed = 10;  // world units per second of scaled time; changing it keeps the position
  LoopMode loopMode = LoopMode::Loop;
  AlignmentMode alignment = AlignmentMode::Tangent;
  bool playOnAwake = true;  // whether Start (or a new container) sets it playing
  // Arc distance from the start of the route, in world units. Written by Update; after writing it
  // yourself call ApplyPose to move the object at once.
  float distance = 0;

  // The route; null when none was set or it was destroyed (the object then stays where it is).
  SplineContainer* Container() const { return container_.Get(); }
  // Puts the object at the start of the new route, travelling forwards, playing when playOnAwake.
  void SetContainer(SplineContainer* container);

  // distance / Length of the route, 0..1 (0 without a route).
  float NormalizedTime() const;
  void SetNormalizedTime(float t);
  // Seconds for one pass of the route at MaxSpeed (0 without a route or speed).
  float Duration() const;

  bool IsPlaying() const { return playing_; }
  void Play();
  void Pause();
  // Back to the start of the route, travelling forwards; playing only when autoplay.
  void Restart(bool autoplay);
  // Places the object at `distance` on the route now.
  void ApplyPose();

  void Start() override;
  void Update() override;

 private:
  Handle<SplineContainer> container_;
  bool playing_ = false;
  bool initialized_ = false;  // Start leaves an explicitly set up animator alone
  float direction_ = 1;       // -1 on the way back of a ping-pong
};

}  // namespace dt
