#pragma once
// A particle effect as state: whether it plays, for how long, and the settings the renderer uses to
// draw its particles (a burst at the start of each cycle plus an optional steady rate).
//
// Play restarts it. A non-looping system stops playing by itself after `duration`; its particles
// then live out `startLifetime` (IsAlive). Stop ends emission and lets particles live out; Clear
// removes the particles alive now. Play, Stop and Clear act on child systems too unless told not to.
// With playOnAwake it plays whenever it becomes enabled; disabling it stops and clears it.
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace dt {

class ParticleSystem : public Component {
 public:
  float duration = 5;  // seconds of one emission cycle
  bool loop = true;
  bool playOnAwake = true;
  bool useUnscaledTime = false;  // real time instead of scaled (effects on frozen screens)

  // Drawing settings, read by the renderer.
  Color color;
  int burstCount = 10;     // particles at the start of each cycle
  float rateOverTime = 0;  // particles per second while emitting
  float startLifetime = 1; // seconds a particle lives
  float startSpeed = 3;    // world units per second
  float startSize = 0.3f;  // world units
  float gravity = 0;       // world units per second squared, downwards

  void Play(bool withChildren = true);
  void Stop(bool withChildren = true);
  void Clear(bool withChildren = true);

  bool isPlaying() const { return playing_; }
  // Playing, or stopped with particles still alive.
  bool IsAlive() const;
  float time() const;                                   // seconds into the current cycle
  float totalTime() const { return float(total_); }     // seconds since the last Play
  // totalTime at which emission stopped (infinite while emitting) and at which the last Clear happened;
  // particles born outside [clearTime, emissionEndTime] are not drawn.
  float emissionEndTime() const { return float(emissionEnd_); }
  float clearTime() const { return float(cleared_); }
  // Changes on every Play, so the renderer can reseed its particles.
  uint32_t playCount() const { return plays_; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  template <class F>
  void ForSelfAndChildren(bool withChildren, F&& f);

  bool playing_ = false;
  double total_ = 0;
  double emissionEnd_ = -1;  // nothing emitted before the first Play
  double cleared_ = 0;
  uint32_t plays_ = 0;
};

}  // namespace dt
