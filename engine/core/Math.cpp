/*
 * Parses hex colours, tests axis-aligned boxes and converts between Euler angles in degrees,
 * quaternions and viewing directions. Euler and ToEuler rely on the same rotation order, so a
 * change to one needs the matching change in the other.
 */
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace dt {

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "#FF8000" gives 1, 128/255 (about 0.502) and 0, with alpha left at 1 because only eight digits
// supply it. On failure out is not touched.
bool Color::FromHex(std::string_view hex, Color& out) {
  if (!hex.empty() && hex[0] == '#') hex.remove_prefix(1);
  if (hex.size() != 6 && hex.size() != 8) return false;
  float ch[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < hex.size() / 2; ++i) {
    int hi = HexDigit(hex[2 * i]), lo = HexDigit(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    ch[i] = float(hi * 16 + lo) / 255.0f;
  }
  out = Color{ch[0], ch[1], ch[2], ch[3]};
  return true;
}

Color Color::Hex(std::string_view hex) {
  Color c;
  // The result is ignored, so malformed text yields a default Color.
  FromHex(hex, c);
  return c;
}

bool Bounds::Contains(const Vector3& p) const {
  Vector3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
  Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  // Boxes meet only if their ranges overlap on all three axes; touching faces count.
  return a0.x <= b1.x && b0.x <= a1.x && a0.y <= b1.y && b0.y <= a1.y && a0.z <= b1.z && b0.z <= a1.z;
}

namespace math {

Quaternion Euler(const Vector3& d) {
  Quaternion qx = glm::angleAxis(d.x * kDeg2Rad, Vector3(1, 0, 0));
  Quaternion qy = glm::angleAxis(d.y * kDeg2Rad, Vector3(0, 1, 0));
  Quaternion qz = glm::angleAxis(d.z * kDeg2Rad, Vector3(0, 0, 1));
  // Applied to a vector, this turns about z first, then x, then y.
  return qy * qx * qz;
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  // fmod keeps the sign, so -90 arrives here as -90 and becomes 270.
  if (a < 0) a += 360.0f;
  if (a >= 359.9995f) a = 0;  // keeps -0.0001 from reading as 359.9999
  return a;
}

Vector3 ToEuler(const Quaternion& qIn) {
  // R = Ry * Rx * Rz; m[col][row] in glm.
  glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  float sx = -m[2][1];  // row 1, col 2
  // Rounding can push the value slightly past 1, where asin would return NaN.
  sx = math::Clamp(sx, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Near 90 degrees of pitch the cosine of x nears 0, and with it both arguments of each atan2
  // below, so the angles would be noise.
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put everything into yaw.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return Vector3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

Quaternion LookRotation(const Vector3& forward, const Vector3& up) {
  float len = glm::length(forward);
  // A forward vector of almost no length has no direction to normalise.
  if (len < 1e-6f) return Identity();
  Vector3 f = forward / len;
  Vector3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = glm::cross(Vector3(1, 0, 0), f);  // looking straight up or down
  r = glm::normalize(r);
  // Recomputed because the given up is only a hint and need not be perpendicular to forward.
  Vector3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: x axis, y axis, z axis
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace math
}  // namespace dt
