/*
 * Runs the clock of a particle effect without tracking single particles. Play resets the clock,
 * Update advances it, and Stop or the end of the duration records when emission ended. IsAlive and
 * time work out their answers from those recorded times.
 */
#include "engine/fx/ParticleSystem.h"

#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace dt {

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
  if (!withChildren) {
    f(*this);
    return;
  }
  for (ParticleSystem* p : gameObject().GetComponentsInChildren<ParticleSystem>(true)) f(*p);
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
    p.playing_ = true;
    p.total_ = 0;
    p.cleared_ = 0;
    p.emissionEnd_ = std::numeric_limits<double>::infinity();
    ++p.plays_;
  });
}

void ParticleSystem::Stop(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
    // A repeated Stop must not move the end of emission later, which would lengthen the particles'
    // life.
    if (!p.playing_) return;
    p.playing_ = false;
    p.emissionEnd_ = p.total_;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.cleared_ = p.total_; });
}

// Stopped at 2 s with a lifetime of 1 s, it is alive until 3 s unless a Clear comes first.
bool ParticleSystem::IsAlive() const {
  // Stopped: particles emitted after the last Clear live out their lifetime.
  return playing_ || (emissionEnd_ > cleared_ && total_ < emissionEnd_ + startLifetime);
}

float ParticleSystem::time() const {
  if (duration <= 0) return 0;
  double t = std::isfinite(emissionEnd_) ? std::min(total_, emissionEnd_) : total_;
  if (loop) return float(std::fmod(t, double(duration)));
  return float(std::min(t, double(duration)));
}

void ParticleSystem::OnEnable() {
  if (playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
  Stop(false);
  Clear(false);
}

void ParticleSystem::Update() {
  if (!IsAlive()) return;
  total_ += useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  if (playing_ && !loop && total_ >= duration) {
    playing_ = false;
    // Uses the exact duration, not the frame's overshoot: a 5 s system noticed at 5.02 s ended at
    // 5.
    emissionEnd_ = std::max(0.0, double(duration));
  }
}

}  // namespace dt
