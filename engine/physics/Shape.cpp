#include "engine/physics/Shape.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Transform.h"

namespace dt::physics {
namespace {
bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Unit axes of a rotation as the columns of a matrix.
glm::mat3 Axes(const Quaternion& q) { return glm::mat3_cast(q); }

float AngleBetween(const Quaternion& a, const Quaternion& b) {
  float d = std::fabs(glm::dot(a, b));
  if (d >= 1.0f) return 0.0f;
  return 2.0f * std::acos(d);
}

bool BoxBox(const Shape& a, const Shape& b) {
  // Separating axes of two oriented boxes (the 15-axis test); the epsilon keeps near-parallel edge
  // axes from producing false separations.
  const glm::mat3 ua = Axes(a.rotation), ub = Axes(b.rotation);
  const float ea[3] = {a.half.x, a.half.y, a.half.z};
  const float eb[3] = {b.half.x, b.half.y, b.half.z};
  float r[3][3], absR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      r[i][j] = glm::dot(ua[i], ub[j]);
      absR[i][j] = std::fabs(r[i][j]) + 1e-5f;
    }
  Vector3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, ua[0]), glm::dot(d, ua[1]), glm::dot(d, ua[2])};
  for (int i = 0; i < 3; ++i) {
    float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    if (std::fabs(t[i]) > ea[i] + rb) return false;
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    float tj = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
    if (std::fabs(tj) > ra + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      float tt = t[i2] * r[i1][j] - t[i1] * r[i2][j];
      if (std::fabs(tt) > ra + rb) return false;
    }
  }
  return true;
}

bool BoxSphere(const Shape& box, const Shape& sphere) {
  Vector3 p = box.ClosestPoint(sphere.center);
  Vector3 d = p - sphere.center;
  return glm::dot(d, d) <= sphere.radius * sphere.radius;
}
}  // namespace

Pose WorldPose(const Transform& t) {
  // From the transform's cached world values: the same affine map as composing the parents' local
  // values one by one, without walking the chain again for every collider.
  Pose p;
  t.GetWorldPose(p.position, p.rotation, p.scale);
  return p;
}

float Shape::MinExtent() const {
  if (kind == Kind::Sphere) return 2.0f * radius;
  return 2.0f * std::min({half.x, half.y, half.z});
}

Aabb Shape::Bounds() const {
  Vector3 e;
  if (kind == Kind::Sphere) {
    e = Vector3(radius);
  } else {
    glm::mat3 m = Axes(rotation);
    // Row i of |m| times the half extents: the box's reach along world axis i.
    for (int i = 0; i < 3; ++i)
      e[i] = std::fabs(m[0][i]) * half.x + std::fabs(m[1][i]) * half.y + std::fabs(m[2][i]) * half.z;
  }
  return Aabb{center - e, center + e};
}

bool Shape::IsFinite() const {
  return Finite(center) && Finite(half) && std::isfinite(radius) && std::isfinite(rotation.w) &&
         std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z);
}

Vector3 Shape::ClosestPoint(const Vector3& p) const {
  if (kind == Kind::Sphere) {
    Vector3 d = p - center;
    float len = glm::length(d);
    if (len <= radius) return p;
    return center + d * (radius / len);
  }
  glm::mat3 m = Axes(rotation);
  Vector3 d = p - center;
  Vector3 out = center;
  for (int i = 0; i < 3; ++i) out += m[i] * math::Clamp(glm::dot(d, m[i]), -half[i], half[i]);
  return out;
}

Shape Interpolate(const Shape& a, const Shape& b, float t) {
  Shape s = b;
  s.center = a.center + (b.center - a.center) * t;
  s.rotation = glm::slerp(a.rotation, b.rotation, t);
  s.half = a.half + (b.half - a.half) * t;
  s.radius = a.radius + (b.radius - a.radius) * t;
  return s;
}

bool Overlap(const Shape& a, const Shape& b) {
  using K = Shape::Kind;
  if (a.kind == K::Sphere && b.kind == K::Sphere) {
    Vector3 d = a.center - b.center;
    float r = a.radius + b.radius;
    return glm::dot(d, d) <= r * r;
  }
  if (a.kind == K::Box && b.kind == K::Box) return BoxBox(a, b);
  return a.kind == K::Box ? BoxSphere(a, b) : BoxSphere(b, a);
}

Vector3 ContactPoint(const Shape& a, const Shape& b) {
  Vector3 onB = b.ClosestPoint(a.center);
  Vector3 onA = a.ClosestPoint(onB);
  return (onA + onB) * 0.5f;
}

bool RayCast(const Shape& s, const Vector3& origin, const Vector3& dir, float maxDistance, float& distance,
             Vector3& normal) {
  if (s.kind == Shape::Kind::Sphere) {
    Vector3 m = origin - s.center;
    float c = glm::dot(m, m) - s.radius * s.radius;
    if (c <= 0) return false;  // starts inside
    float b = glm::dot(m, dir);
    if (b > 0) return false;  // outside and pointing away
    float disc = b * b - c;
    if (disc < 0) return false;
    float t = -b - std::sqrt(disc);
    if (t > maxDistance) return false;
    distance = std::max(t, 0.0f);
    normal = glm::normalize(origin + dir * distance - s.center);
    return true;
  }
  Vector3 o = origin - s.center;
  {
    // Most boxes are nowhere near the ray: their bounding sphere says so before any slab work.
    float r = s.BoundRadius();
    float along = -glm::dot(o, dir);
    Vector3 closest = o + dir * std::clamp(along, 0.0f, maxDistance);
    if (glm::dot(closest, closest) > r * r) return false;
  }
  // Slabs in the box's own frame.
  glm::mat3 m = Axes(s.rotation);
  float tMin = -INFINITY, tMax = INFINITY;
  int enterAxis = -1;
  float enterSign = 1;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    float oi = glm::dot(o, m[i]), di = glm::dot(dir, m[i]), h = s.half[i];
    if (std::fabs(oi) > h) inside = false;
    if (std::fabs(di) < 1e-12f) {
      if (std::fabs(oi) > h) return false;
      continue;
    }
    float t1 = (-h - oi) / di, t2 = (h - oi) / di;
    float sign = -1;  // entering through the -axis face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tMin) {
      tMin = t1;
      enterAxis = i;
      enterSign = sign;
    }
    tMax = std::min(tMax, t2);
    if (tMin > tMax) return false;
  }
  if (inside || enterAxis < 0 || tMin < 0 || tMin > maxDistance) return false;
  distance = tMin;
  normal = m[enterAxis] * enterSign;
  return true;
}

Sweep Sweep::Linear(const Shape& from, const Shape& to) {
  Sweep s;
  s.from = from;
  s.to = to;
  return s;
}

Sweep Sweep::Turning(const Shape& from, const Shape& to) {
  Sweep s = Linear(from, to);
  // The turn as one rotation about an axis; q and -q are the same turn, take the short way.
  Quaternion dq = to.rotation * glm::inverse(from.rotation);
  if (dq.w < 0) dq = -dq;
  float angle = 2.0f * std::acos(math::Clamp(dq.w, -1.0f, 1.0f));
  if (!(angle > 1e-3f) || angle > 1.5708f) return s;  // barely turning, or spinning: a line is better
  Vector3 axis = glm::normalize(Vector3(dq.x, dq.y, dq.z));
  Vector3 d = to.center - from.center;
  Vector3 axial = axis * glm::dot(d, axis);
  Vector3 chord = d - axial;
  if (glm::dot(chord, chord) < 1e-10f) return s;
  // The centre of the turn lies on the chord's perpendicular bisector, cot(angle/2) half-chords away.
  Vector3 pivot = from.center + chord * 0.5f + glm::cross(axis, chord) * (0.5f / std::tan(angle * 0.5f));
  s.arc = true;
  s.pivot = pivot;
  s.axis = axis;
  s.angle = angle;
  s.offset = from.center - pivot;
  s.axial = axial;
  return s;
}

Shape Sweep::At(float t) const {
  Shape s = Interpolate(from, to, t);
  if (arc) s.center = pivot + glm::angleAxis(angle * t, axis) * offset + axial * t;
  return s;
}

float Sweep::Length() const {
  float path = arc ? angle * glm::length(offset) + glm::length(axial) : glm::length(to.center - from.center);
  float turn = AngleBetween(from.rotation, to.rotation) * std::max(from.BoundRadius(), to.BoundRadius());
  float grow = std::fabs(to.BoundRadius() - from.BoundRadius());
  return path + turn + grow;
}
}  // namespace dt::physics
