#pragma once
// Colliders: the volumes that triggers, collisions and ray casts see. A collider takes part in physics
// while it is effectively enabled (component enabled, object active in the hierarchy, not marked for
// destruction). It turns, moves and scales with its object every frame; nothing needs to be synced.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Watched.h"
#include "engine/physics/Shape.h"
#include "engine/scene/Component.h"

namespace dt {
class Rigidbody;
class PhysicsWorld;

// An axis-aligned box in world space.
class Collider : public Component {
 public:
  ~Collider() override;

  // A trigger reports OnTriggerEnter/Exit and is never pushed back; a pair is a trigger pair when
  // either side is one.
  bool isTrigger = false;
  Watched<Vector3, Collider> center{Vector3(0, 0, 0), this};  // offset in the object's local space (scaled with it)

  // The Rigidbody on this object or its nearest ancestor; null for static scenery.
  Rigidbody* attachedRigidbody() const;
  // World-space axis-aligned bounds of the collider as it stands now.
  Bounds bounds() const;
  // Point of the collider nearest to `position` (the point itself when inside).
  Vector3 ClosestPoint(const Vector3& position) const;

  // Engine side: the collider's world shape as it stands now. It is made again only when the
  // transform's world stamp, `center` or the kind's size changed, so the reference stays valid until
  // the next call on this collider.
  const physics::Shape& WorldShape() const;
  // Engine side: the same shape with its world bounds, or null when the pose or size is not finite
  // (such a collider is left out of physics and rays).
  const physics::Shape* FiniteWorldShape(physics::Aabb* bounds = nullptr) const {
    const physics::Shape& s = WorldShape();
    if (!shapeFinite_) return nullptr;
    if (bounds) *bounds = shapeBounds_;
    return &s;
  }

 protected:
  // Fills kind and size of the shape for an object with this world pose.
  virtual void BuildShape(const physics::Pose& pose, physics::Shape& out) const = 0;
  // The kind's own size fields, compared to know when the shape must be made again.
  virtual Vector3 SizeKey() const = 0;

 private:
  friend class PhysicsWorld;
  friend class ColliderGrid;
  template <class, class>
  friend class Watched;
  template <class>
  friend class WatchedFloat;
  void OnEnable() final;
  void OnDisable() final;
  // A size or centre write, or a move of the object or a parent: the ray grid places it again.
  void OnWatchedWrite();

  int registryIndex_ = -1;     // slot in the live list while effectively enabled
  uint32_t epoch_ = 0;         // bumped on every enable: pairs made before it are stale
  bool hasHistory_ = false;    // a pose from the previous physics phase to sweep from
  bool badPoseLogged_ = false;
  uint64_t phaseStamp_ = 0;    // last physics phase that saw this collider live
  size_t entry_ = 0;           // its slot in that phase's working list
  mutable Rigidbody* body_ = nullptr;  // attachedRigidbody, valid while bodyStamp_ is current
  mutable uint64_t bodyStamp_ = 0;
  mutable physics::Shape shape_;       // WorldShape, made from the values below
  mutable uint64_t shapeStamp_ = 0;    // the transform's world stamp; 0: not made yet
  mutable Vector3 shapeCenter_{0, 0, 0};
  mutable Vector3 shapeSize_{0, 0, 0};
  mutable bool shapeFinite_ = false;
  mutable physics::Aabb shapeBounds_;  // shape_.Bounds() when finite
  physics::Shape previous_;
  // Its place in the ray grid: cells [gridLo_, gridHi_] on x and z, or the list every ray looks at.
  enum class GridPlace : uint8_t { None, Cells, Everywhere };
  GridPlace gridPlace_ = GridPlace::None;
  bool gridStale_ = false;  // listed to be placed again before the next ray
  int gridLo_[2] = {0, 0}, gridHi_[2] = {0, 0};
  uint64_t rayMark_ = 0;  // the last ray that took it as a candidate
};

// An oriented box; `size` is in local units and scales (per axis) and turns with the object.
class BoxCollider : public Collider {
 public:
  Watched<Vector3, Collider> size{Vector3(1, 1, 1), this};

 protected:
  void BuildShape(const physics::Pose& pose, physics::Shape& out) const override;
  Vector3 SizeKey() const override { return size; }
};

// A sphere; the radius scales with the largest axis of the object's scale.
class SphereCollider : public Collider {
 public:
  WatchedFloat<Collider> radius{0.5f, this};

 protected:
  void BuildShape(const physics::Pose& pose, physics::Shape& out) const override;
  Vector3 SizeKey() const override { return Vector3(radius, 0, 0); }
};

namespace physics {
// Every effectively enabled collider of every world, in enable order (engine side).
const std::vector<Collider*>& LiveColliders();
// Engine side: the live colliders whose world bounds may meet `reach` on x and z, in the order of
// LiveColliders (a superset of those that do). False when the box spans too many cells of the grid to
// be worth it (or is unbounded): the caller then looks at every live collider.
bool CollidersNear(const Aabb& reach, std::vector<Collider*>& out);
}  // namespace physics
}  // namespace dt
