#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <unordered_map>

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

// Where the live colliders stand, in square cells on x and z (the towns are flat), so that a ray
// looks only at the colliders in the cells its segment's box covers (and a mover in the physics
// phase only at those its swept bounds cover), not at every collider of every town switched on. A
// collider is placed again, lazily before the next query, when it is enabled, resized or moved
// (its transform or a parent's marked as moved); a collider too wide for the cells (the ground)
// is looked at by every ray.
class ColliderGrid {
 public:
  static ColliderGrid& Get() {
    static ColliderGrid grid;
    return grid;
  }

  // A watched transform moved: the live colliders on its object are placed again.
  static void TransformMoved(Transform& t) {
    t.gameObject().ForEachComponent<Collider>([](Collider* c) { c->OnWatchedWrite(); });
  }

  void MarkStale(Collider& c) {
    if (c.gridStale_) return;
    c.gridStale_ = true;
    stale_.push_back(&c);
  }

  void Forget(Collider& c) {
    Remove(c);
    if (c.gridStale_) {
      stale_.erase(std::find(stale_.begin(), stale_.end(), &c));
      c.gridStale_ = false;
    }
  }

  bool Near(const physics::Aabb& reach, std::vector<Collider*>& out) {
    out.clear();
    int lo[2], hi[2];
    if (!CellRange(reach, lo, hi) || (int64_t(hi[0]) - lo[0] + 1) * (int64_t(hi[1]) - lo[1] + 1) > kMaxQueryCells)
      return false;
    PlaceStale();
    const uint64_t mark = ++queries_;
    auto take = [&](Collider* c) {
      if (c->rayMark_ == mark) return;
      c->rayMark_ = mark;
      out.push_back(c);
    };
    for (Collider* c : everywhere_) take(c);
    for (int x = lo[0]; x <= hi[0]; ++x)
      for (int z = lo[1]; z <= hi[1]; ++z)
        if (auto it = cells_.find(Key(x, z)); it != cells_.end())
          for (Collider* c : it->second) take(c);
    // The order a scan of the live list gives, so that ties between hits come out as before.
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) {
      return a->registryIndex_ < b->registryIndex_;
    });
    return true;
  }

 private:
  static constexpr float kCell = 8;
  static constexpr int kMaxSpan = 32;           // wider colliders are looked at by every ray
  static constexpr int64_t kMaxQueryCells = 256;  // a longer ray scans the live list
  static constexpr float kMaxCoordinate = 1e6f;

  static uint64_t Key(int x, int z) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(z); }

  // False when the box is unbounded or too far out for the cells.
  static bool CellRange(const physics::Aabb& box, int lo[2], int hi[2]) {
    const float v[4] = {box.min.x, box.min.z, box.max.x, box.max.z};
    for (float f : v)
      if (!(std::fabs(f) <= kMaxCoordinate)) return false;
    lo[0] = int(std::floor(box.min.x / kCell));
    lo[1] = int(std::floor(box.min.z / kCell));
    hi[0] = int(std::floor(box.max.x / kCell));
    hi[1] = int(std::floor(box.max.z / kCell));
    return true;
  }

  void PlaceStale() {
    for (Collider* c : stale_) {
      c->gridStale_ = false;
      physics::Aabb box;
      int lo[2], hi[2];
      Collider::GridPlace place = Collider::GridPlace::None;
      // A non-finite collider is seen by no ray; it is placed again when it is mended.
      if (c->FiniteWorldShape(&box))
        place = CellRange(box, lo, hi) && hi[0] - lo[0] < kMaxSpan && hi[1] - lo[1] < kMaxSpan
                    ? Collider::GridPlace::Cells
                    : Collider::GridPlace::Everywhere;
      if (place == c->gridPlace_ &&
          (place != Collider::GridPlace::Cells || (std::equal(lo, lo + 2, c->gridLo_) && std::equal(hi, hi + 2, c->gridHi_))))
        continue;
      Remove(*c);
      c->gridPlace_ = place;
      if (place == Collider::GridPlace::Everywhere) everywhere_.push_back(c);
      if (place != Collider::GridPlace::Cells) continue;
      std::copy(lo, lo + 2, c->gridLo_);
      std::copy(hi, hi + 2, c->gridHi_);
      for (int x = lo[0]; x <= hi[0]; ++x)
        for (int z = lo[1]; z <= hi[1]; ++z) cells_[Key(x, z)].push_back(c);
    }
    stale_.clear();
  }

  static void Drop(std::vector<Collider*>& list, Collider* c) {
    auto it = std::find(list.begin(), list.end(), c);
    *it = list.back();
    list.pop_back();
  }

  void Remove(Collider& c) {
    if (c.gridPlace_ == Collider::GridPlace::Everywhere) Drop(everywhere_, &c);
    if (c.gridPlace_ == Collider::GridPlace::Cells)
      for (int x = c.gridLo_[0]; x <= c.gridHi_[0]; ++x)
        for (int z = c.gridLo_[1]; z <= c.gridHi_[1]; ++z) {
          // An emptied cell stays, with its room: a scene load empties a town's cells and the next
          // town fills the same cells again.
          Drop(cells_.find(Key(x, z))->second, &c);
        }
    c.gridPlace_ = Collider::GridPlace::None;
  }

  std::unordered_map<uint64_t, std::vector<Collider*>> cells_;
  std::vector<Collider*> everywhere_;
  std::vector<Collider*> stale_;
  uint64_t queries_ = 0;
};

bool physics::CollidersNear(const Aabb& reach, std::vector<Collider*>& out) {
  return ColliderGrid::Get().Near(reach, out);
}


Collider::~Collider() { OnDisable(); }

void Collider::OnWatchedWrite() {
  if (registryIndex_ >= 0) ColliderGrid::Get().MarkStale(*this);
}

void Collider::OnEnable() {
  ++epoch_;
  hasHistory_ = false;
  if (registryIndex_ >= 0) return;
  registryIndex_ = int(Live().size());
  Live().push_back(this);
  Transform::SetMovedHook(&ColliderGrid::TransformMoved);
  transform().Watch();
  ColliderGrid::Get().MarkStale(*this);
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
  transform().Unwatch();
  ColliderGrid::Get().Forget(*this);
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
