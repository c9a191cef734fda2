#pragma once
// World-space geometry of one collider at one moment, and the exact tests the physics phase and the
// ray casts run on it. Engine-internal: game code talks to colliders, never to shapes.
#include "engine/core/Math.h"

namespace dt {
class Transform;

namespace physics {

// World pose of a transform, composed down the parent chain the same way Transform does it
// (position exact, rotation the product of rotations, scale the lossy per-axis product).
struct Pose {
  Vector3 position{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 scale{1, 1, 1};
};
Pose WorldPose(const Transform& t);

struct Aabb {
  Vector3 min{0, 0, 0}, max{0, 0, 0};
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
           min.z <= o.max.z && max.z >= o.min.z;
  }
  void Grow(const Aabb& o) {
    min = glm::min(min, o.min);
    max = glm::max(max, o.max);
  }
};

struct Shape {
  enum class Kind { Box, Sphere };
  Kind kind = Kind::Box;
  Vector3 center{0, 0, 0};
  Quaternion rotation{1, 0, 0, 0};
  Vector3 half{0.5f, 0.5f, 0.5f};  // box half extents in world units
  float radius = 0.5f;             // sphere radius in world units

  // Radius of a sphere around `center` that holds the whole shape at any rotation.
  float BoundRadius() const { return kind == Kind::Sphere ? radius : glm::length(half); }
  // Smallest full extent (a box's thinnest side, a sphere's diameter).
  float MinExtent() const;
  Aabb Bounds() const;
  bool IsFinite() const;
  Vector3 ClosestPoint(const Vector3& p) const;  // p itself when inside
};

// The motion of one shape through a physics phase. A turning kinematic mover (a vehicle on a curve)
// follows the circular arc that its turn implies, so a long step (a dropped frame) stays on the road
// instead of cutting the corner; everything else moves on a straight line. Rotation is slerped.
struct Sweep {
  Shape from, to;
  bool arc = false;
  Vector3 pivot{0, 0, 0}, axis{0, 1, 0}, offset{0, 0, 0}, axial{0, 0, 0};
  float angle = 0;

  static Sweep Linear(const Shape& from, const Shape& to);
  static Sweep Turning(const Shape& from, const Shape& to);
  Shape At(float t) const;
  // Upper bound of how far any point of the shape travels (path, turn, growth).
  float Length() const;
};

// Pose and size interpolated linearly (rotation by slerp): the moment `t` of a sweep from a to b.
Shape Interpolate(const Shape& a, const Shape& b, float t);
// True when the shapes touch or overlap (surfaces in contact count).
bool Overlap(const Shape& a, const Shape& b);
// A point roughly in the middle of the touching region of two overlapping shapes.
Vector3 ContactPoint(const Shape& a, const Shape& b);
// Ray against a shape; `dir` must be unit length. A ray that starts inside the shape does not hit it.
bool RayCast(const Shape& s, const Vector3& origin, const Vector3& dir, float maxDistance, float& distance,
             Vector3& normal);
}  // namespace physics
}  // namespace dt
