/*
 * Holds the motion as an arc distance and a direction, which Update advances by loop mode and
 * ApplyPose turns into a position and rotation. Restart and SetNormalizedTime change the distance
 * and apply the pose at once. They, Play and Pause set initialized_, so a later Start does not
 * rewind the object.
 */
#include "engine/spline/SplineAnimate.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace dt {

void SplineAnimate::SetContainer(SplineContainer* container) {
  container_ = container;
  Restart(playOnAwake);
}

float SplineAnimate::NormalizedTime() const {
  SplineContainer* c = Container();
  float len = c ? c->Length() : 0;
  return len > 0 ? math::Clamp01(distance / len) : 0;
}

void SplineAnimate::SetNormalizedTime(float t) {
  SplineContainer* c = Container();
  distance = c ? math::Clamp01(t) * c->Length() : 0;
  initialized_ = true;
  ApplyPose();
}

float SplineAnimate::Duration() const {
  SplineContainer* c = Container();
  float speed = std::fabs(MaxSpeed);
  return c && speed > 0 ? c->Length() / speed : 0;
}

// Does not rewind: after a Once run has stopped at its end, the next Update stops it again unless
// the distance or the sign of the speed changes.
void SplineAnimate::Play() {
  playing_ = true;
  initialized_ = true;
}

void SplineAnimate::Pause() {
  playing_ = false;
  initialized_ = true;
}

void SplineAnimate::Restart(bool autoplay) {
  distance = 0;
  direction_ = 1;
  playing_ = autoplay;
  initialized_ = true;
  ApplyPose();
}

void SplineAnimate::Start() {
  if (!initialized_) Restart(playOnAwake);
}

void SplineAnimate::ApplyPose() {
  SplineContainer* c = Container();
  if (!c) return;
  const Spline& route = c->WorldSpline();
  if (route.Empty()) return;
  Vector3 position, tangent;
  route.PoseAtDistance(distance, position, tangent);
  transform().SetPosition(position);
  if (alignment == AlignmentMode::Tangent && route.Length() > 0) {
    // Two reversals cancel: on the way back with a negative speed the object moves along the
    // tangent again.
    float travel = direction_ * (MaxSpeed < 0 ? -1.0f : 1.0f);
    transform().SetRotation(math::LookRotation(tangent * travel));
  }
}

void SplineAnimate::Update() {
  if (!playing_) return;
  SplineContainer* c = Container();
  if (!c) return;
  const float len = c->Length();
  if (len <= 0) {
    ApplyPose();
    return;
  }
  const float step = MaxSpeed * Time::deltaTime();
  switch (loopMode) {
    case LoopMode::Once: {
      // Ends only at the end it travels towards (a negative speed runs back to the start).
      float d = distance + step;
      // A zero step, as when scaled time stands still, never ends the run.
      if ((step > 0 && d >= len) || (step < 0 && d <= 0)) playing_ = false;
      distance = math::Clamp(d, 0.0f, len);
      break;
    }
    case LoopMode::Loop: {
      // With len 10, 9 + 3 wraps to 2, and 1 - 3 leaves -2, which becomes 8.
      float d = std::fmod(distance + step, len);
      distance = d < 0 ? d + len : d;
      break;
    }
    case LoopMode::PingPong: {
      // Unfold out-and-back into one phase of length 2 * len, step, fold back.
      float phase = direction_ > 0 ? distance : 2 * len - distance;
      // With len 10, distance 9 outbound and step 3, the phase is 12, which folds to distance 8
      // heading back. The next step unfolds 8 to 12 and reaches 15, distance 5.
      phase = std::fmod(phase + step, 2 * len);
      if (phase < 0) phase += 2 * len;
      if (phase <= len) {
        distance = phase;
        direction_ = 1;
      } else {
        distance = 2 * len - phase;
        direction_ = -1;
      }
      break;
    }
  }
  ApplyPose();
}

}  // namespace dt
