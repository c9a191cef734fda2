#pragma once
// Vector and rotation types of the engine. Coordinates: y up, z forward, x right; angles in degrees
// wherever a function takes Euler angles, and Euler angles compose as Z, then X, then Y (yaw last),
// so that a rotation about x alone is a pure pitch of the body.
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

namespace dt {

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;
using Quaternion = glm::quat;
using Matrix4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
  // "#RRGGBB" or "#RRGGBBAA"; returns false (and leaves out untouched) on anything else.
  static bool FromHex(std::string_view hex, Color& out);
  static Color Hex(std::string_view hex);  // white when the text is not a colour
};

// An axis-aligned box in world or mesh space (physics bounds, mesh bounds).
struct Bounds {
  Vector3 center{0, 0, 0};
  Vector3 extents{0, 0, 0};  // half the size
  Vector3 min() const { return center - extents; }
  Vector3 max() const { return center + extents; }
  Vector3 size() const { return extents * 2.0f; }
  bool Contains(const Vector3& p) const;
  bool Intersects(const Bounds& o) const;
  static Bounds FromMinMax(const Vector3& lo, const Vector3& hi) { return Bounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

namespace math {
// Pi once for the tree: the double for the few places that compute in double (the synthesiser).
inline constexpr double kPiDouble = 3.14159265358979323846;
inline constexpr float kPi = float(kPiDouble);
inline constexpr float kDeg2Rad = 0.017453292519943295f;
inline constexpr float kRad2Deg = 57.29577951308232f;

inline Quaternion Identity() { return Quaternion(1, 0, 0, 0); }
Quaternion Euler(const Vector3& degrees);
inline Quaternion Euler(float x, float y, float z) { return Euler(Vector3(x, y, z)); }
// Degrees in [0, 360) for each axis, the inverse of Euler for the same composition order.
Vector3 ToEuler(const Quaternion& q);
Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
}  // namespace math
}  // namespace dt
