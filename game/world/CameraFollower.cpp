/*
 * Follows a target in stages: the heading is eased, the position is then eased toward a chase
 * point built on that heading, and the camera is aimed last, from where it now stands. LateUpdate
 * runs these stages, while SnapToTarget skips the easing and resets the remembered heading and
 * target position that later updates start from. AttachChaseCameras fills in the settings for a
 * set of cameras and snaps each one.
 */
#include "game/world/CameraFollower.h"

#include <cmath>
#include <iterator>

#include "engine/core/Time.h"
#include "engine/fx/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/world/TownPalette.h"

using namespace dt;

// The eased heading counts only once it has been seeded; until then, or with turn easing off, the
// target's present heading is used.
Vector3 CameraFollower::Heading() const { return turnSmoothSpeed > 0 && hasHeading_ ? heading_ : TargetHeading(); }

Vector3 CameraFollower::TargetHeading() const {
  if (!target) return Vector3(0, 0, 1);
  Vector3 f = target->transform().forward();
  f.y = 0;
  const float len = glm::length(f);
  // A target pointing straight up or down has no heading on the ground: keep looking along +z.
  return len > 1e-4f ? f / len : Vector3(0, 0, 1);
}

Vector3 CameraFollower::ChasePoint() const {
  if (!target) return transform().position();
  return target->transform().position() - followDistance * Heading() + offset;
}

Vector3 CameraFollower::LookPoint() const {
  if (!target) return transform().position() + transform().forward();
  return target->transform().position() + lookAhead * Heading() + Vector3(0, lookHeight, 0);
}

void CameraFollower::SnapToTarget() {
  if (!target) return;
  lastTarget_ = target->transform().position();
  hasLastTarget_ = true;
  // Has to precede ChasePoint and LookPoint, which read heading_ when turn easing is on.
  heading_ = TargetHeading();
  hasHeading_ = true;
  transform().SetPosition(ChasePoint());
  transform().LookAt(LookPoint());
}

void CameraFollower::OnEnable() { SnapToTarget(); }

void CameraFollower::LateUpdate() {
  if (!target) return;
  const Vector3 now = target->transform().position();
  // The hasLastTarget_ test keeps the zero that lastTarget_ starts with from passing for a jump.
  if (cutDistance > 0 && hasLastTarget_ && glm::distance(now, lastTarget_) > cutDistance) {
    SnapToTarget();
    return;
  }
  lastTarget_ = now;
  hasLastTarget_ = true;
  // At smoothSpeed 5 a 0.1 s frame covers half the remaining gap; from 0.2 s on, the clamp lands
  // the camera on the point instead of past it.
  const float t = math::Clamp01(smoothSpeed * Time::unscaledDeltaTime());
  if (turnSmoothSpeed > 0) {
    const Vector3 want = TargetHeading();
    if (!hasHeading_) heading_ = want;
    hasHeading_ = true;
    const Vector3 eased = heading_ + (want - heading_) * math::Clamp01(turnSmoothSpeed * Time::unscaledDeltaTime());
    // Easing between opposite headings passes through zero: take the new one then.
    heading_ = glm::length(eased) > 1e-3f ? glm::normalize(eased) : want;
  }
  const Vector3 at = transform().position();
  transform().SetPosition(at + (ChasePoint() - at) * t);
  transform().LookAt(LookPoint());
}

void AttachChaseCameras(const std::vector<Handle<GameObject>>& cameras, GameObject* target) {
  struct View {
    float distance, height, lookAhead, lookHeight, smooth, turn, fov;
  };
  // Behind and above (the driving view), high above, and low behind the vehicle.
  static const View views[] = {{10.0f, 10.0f, 6.0f, 0.5f, 5.0f, 3.0f, 55.0f},
                               {12.0f, 30.0f, 8.0f, 0.0f, 5.0f, 4.0f, 50.0f},
                               {7.0f, 2.6f, 10.0f, 1.4f, 6.0f, 4.0f, 62.0f}};
  for (size_t i = 0; i < cameras.size(); ++i) {
    GameObject* go = cameras[i].Get();
    if (!go) continue;
    const View& v = views[i < std::size(views) ? i : 0];
    auto* follower = go->GetComponent<CameraFollower>();
    if (!follower) follower = go->AddComponent<CameraFollower>();
    follower->target = target;
    follower->followDistance = v.distance;
    // Replaces the whole default offset, its z included. For the first view, a target at the
    // origin facing +z gives a chase point of (0, 10, -10) and a look point of (0, 0.5, 6).
    follower->offset = Vector3(0, v.height, 0);
    follower->lookAhead = v.lookAhead;
    follower->lookHeight = v.lookHeight;
    follower->smoothSpeed = v.smooth;
    follower->turnSmoothSpeed = v.turn;
    follower->cutDistance = 40;  // farther than any vehicle drives in one frame
    if (auto* camera = go->GetComponent<Camera>()) {
      camera->fieldOfView = v.fov;
      camera->backgroundColor = town::palette::kSky;
    }
    follower->SnapToTarget();
  }
}
