#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace dt {
namespace {
std::vector<Collider*>& Live() {
  static std::vector<Collider*> live;
  return live;
}
}  // namespace

const std::vector<Collider*>& physics::LiveColliders() { return Live(); }


Collider::~Collider() { OnDisable(); }

void Collider::OnEnable() {
  ++epoch_;
  hasHistory_ = false;
  if (registryIndex_ >= 0) return;
  registryIndex_ = int(Live().size());
  Live().push_back(this);
}

void Collider::OnDisable() {
  hasHistory_ = false;
  if (registryIndex_ < 0) return;
  auto& live = Live();
  Collider* last = live.back();
  live[size_t(registryIndex_)] = last;
  last->registryIndex_ = registryIndex_;
  live.pop_back();
  registryIndex_ = -1;
}

Rigidbody* Collider::attachedRigidbody() const {
  // The search up the parents only changes when the hierarchy or its components do.
  uint64_t stamp = HierarchyStamp();
  if (bodyStamp_ != stamp) {
    body_ = gameObject().GetComponentInParent<Rigidbody>();
    bodyStamp_ = stamp;
  }
  return body_;
}

namespace {
// Bitwise, as the transform compares its local values: a NaN kept reads as unchanged.
bool SameBits(const Vector3& a, const Vector3& b) { return std::memcmp(&a, &b, sizeof(Vector3)) == 0; }
}  // namespace

const physics::Shape& Collider::WorldShape() const {
  // Scenery is read by the physics phase and by every ray; most of it never moves.
  const uint64_t stamp = transform().worldStamp();
  const Vector3 size = SizeKey();
  if (shapeStamp_ == stamp && SameBits(shapeCenter_, center) && SameBits(shapeSize_, size)) return shape_;
  physics::Pose pose = physics::WorldPose(transform());
  physics::Shape s;
  s.center = pose.position + pose.rotation * (pose.scale * center);
  s.rotation = pose.rotation;
  BuildShape(pose, s);
  shape_ = s;
  shapeFinite_ = s.IsFinite();
  if (shapeFinite_) shapeBounds_ = s.Bounds();
  shapeStamp_ = stamp;
  shapeCenter_ = center;
  shapeSize_ = size;
  return shape_;
}

Bounds Collider::bounds() const {
  physics::Aabb a = WorldShape().Bounds();
  return Bounds{(a.min + a.max) * 0.5f, (a.max - a.min) * 0.5f};
}

Vector3 Collider::ClosestPoint(const Vector3& position) const { return WorldShape().ClosestPoint(position); }

void BoxCollider::BuildShape(const physics::Pose& pose, physics::Shape& out) const {
  out.kind = physics::Shape::Kind::Box;
  // A negative size or scale mirrors the box; its volume is the same.
  out.half = glm::abs(pose.scale * size) * 0.5f;
}

void SphereCollider::BuildShape(const physics::Pose& pose, physics::Shape& out) const {
  out.kind = physics::Shape::Kind::Sphere;
  Vector3 s = glm::abs(pose.scale);
  out.radius = std::fabs(radius) * std::max({s.x, s.y, s.z});
}
}  // namespace dt
