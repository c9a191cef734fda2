/*
 * Builds flat-shaded primitives, checks and merges meshes, and holds the meshes announced for
 * coming frames. A primitive passes its polygons to AddConvexFace, which settles the winding and
 * appends vertices and triangles, and WithOneSubmesh then covers all the indices with one range.
 * MeshBuilder::Add transforms a valid part into its accumulators, sorting indices by target
 * submesh, and Build lays those groups end to end.
 */
#include "engine/fx/Mesh.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace dt {
namespace {
constexpr float kTau = 2 * math::kPi;

Vector3 Ring(float radius, float angle, float y) { return {radius * std::cos(angle), y, radius * std::sin(angle)}; }
}  // namespace

Bounds Mesh::bounds() const {
  if (positions.empty()) return Bounds{};
  // Starting from a vertex rather than zero keeps a mesh far from the origin from getting bounds
  // stretched to the origin.
  Vector3 lo = positions[0], hi = positions[0];
  for (const Vector3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return Bounds::FromMinMax(lo, hi);
}

bool Mesh::Validate(std::string* error) const {
  auto fail = [&](std::string why) {
    if (error) *error = Format("mesh '{0}': {1}", name, why);
    return false;
  };
  if (normals.size() != positions.size()) return fail("normal count differs from vertex count");
  if (!colors.empty() && colors.size() != positions.size()) return fail("colour count differs from vertex count");
  if (indices.size() % 3 != 0) return fail("index count is not a multiple of 3");
  for (uint32_t i : indices)
    if (i >= positions.size()) return fail(Format("index {0} out of range", i));
  // The sum is taken in size_t so that, where that is 64 bits, a start near the 32-bit limit
  // cannot wrap round and pass.
  for (const SubMesh& s : submeshes)
    if (size_t(s.indexStart) + s.indexCount > indices.size() || s.indexCount % 3 != 0)
      return fail("submesh range outside the index list");
  return true;
}

Mesh Mesh::Box(const Vector3& size) {
  Mesh m;
  Vector3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    // The other two axes in cyclic order: for axis 1 (y), u is 2 (z) and v is 0 (x). The corners
    // below then wind towards +axis, so the face at -h starts out facing inwards and AddConvexFace
    // turns it over.
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    for (float sign : {-1.0f, 1.0f}) {
      std::vector<Vector3> c(4, Vector3(0));
      const float du[4] = {-1, 1, 1, -1}, dv[4] = {-1, -1, 1, 1};
      for (int i = 0; i < 4; ++i) {
        c[size_t(i)][axis] = sign * h[axis];
        c[size_t(i)][u] = du[i] * h[u];
        c[size_t(i)][v] = dv[i] * h[v];
      }
      AddConvexFace(m, c, Vector3(0));
    }
  }
  return WithOneSubmesh(std::move(m), "Box");
}

Mesh Mesh::Wedge(const Vector3& size) {
  Mesh m;
  Vector3 h = size * 0.5f;
  Vector3 bl(-h.x, -h.y, -h.z), br(h.x, -h.y, -h.z);  // back edge, on the ground
  Vector3 fl(-h.x, -h.y, h.z), fr(h.x, -h.y, h.z);    // front bottom
  Vector3 tl(-h.x, h.y, h.z), tr(h.x, h.y, h.z);      // front top
  // The origin would not do as the inside point: it lies on the slope, where the side test in
  // AddConvexFace comes to 0 and decides nothing.
  Vector3 inside(0, -h.y / 3, h.z / 3);               // centroid of the cross-section
  AddConvexFace(m, {bl, br, fr, fl}, inside);  // bottom
  AddConvexFace(m, {fl, fr, tr, tl}, inside);  // front
  AddConvexFace(m, {bl, br, tr, tl}, inside);  // slope
  AddConvexFace(m, {bl, fl, tl}, inside);      // left side
  AddConvexFace(m, {br, fr, tr}, inside);      // right side
  return WithOneSubmesh(std::move(m), "Wedge");
}

Mesh Mesh::Cylinder(float radius, float height, int sides) {
  sides = std::max(sides, 3);
  Mesh m;
  float y0 = -height / 2, y1 = height / 2;
  std::vector<Vector3> bottom, top;
  // Eight sides give 8 quads of 4 vertices and two caps of 8, so 48 vertices and 16 + 12 = 28
  // triangles.
  for (int i = 0; i < sides; ++i) {
    float a0 = kTau * float(i) / float(sides), a1 = kTau * float(i + 1) / float(sides);
    AddConvexFace(m, {Ring(radius, a0, y0), Ring(radius, a1, y0), Ring(radius, a1, y1), Ring(radius, a0, y1)}, Vector3(0));
    bottom.push_back(Ring(radius, a0, y0));
    top.push_back(Ring(radius, a0, y1));
  }
  AddConvexFace(m, bottom, Vector3(0));
  AddConvexFace(m, top, Vector3(0));
  return WithOneSubmesh(std::move(m), "Cylinder");
}

Mesh Mesh::Cone(float radius, float height, int sides) {
  sides = std::max(sides, 3);
  Mesh m;
  float y0 = -height / 2;
  // The inside point sits a quarter of the way up, clear of base and slanted sides; for height 1
  // it is at y = -0.25.
  Vector3 apex(0, height / 2, 0), inside(0, y0 + height / 4, 0);
  std::vector<Vector3> base;
  for (int i = 0; i < sides; ++i) {
    float a0 = kTau * float(i) / float(sides), a1 = kTau * float(i + 1) / float(sides);
    AddConvexFace(m, {Ring(radius, a0, y0), Ring(radius, a1, y0), apex}, inside);
    base.push_back(Ring(radius, a0, y0));
  }
  AddConvexFace(m, base, inside);
  return WithOneSubmesh(std::move(m), "Cone");
}

Mesh Mesh::Sphere(float radius, int rings, int sides) {
  // Two rings are the least that leave one band for the top pole and another for the bottom.
  rings = std::max(rings, 2);
  sides = std::max(sides, 3);
  Mesh m;
  auto at = [&](int ring, int side) {
    float polar = math::kPi * float(ring) / float(rings);  // 0 at the top
    float az = kTau * float(side) / float(sides);
    float r = radius * std::sin(polar);
    return Vector3(r * std::cos(az), radius * std::cos(polar), r * std::sin(az));
  };
  for (int ring = 0; ring < rings; ++ring)
    for (int s = 0; s < sides; ++s) {
      // All sides meet in one point at a pole, so the end bands are triangles. A quad at the top
      // would begin with two equal corners, and AddConvexFace would get a zero cross product and
      // no usable normal.
      if (ring == 0) {
        AddConvexFace(m, {at(0, 0), at(1, s), at(1, s + 1)}, Vector3(0));
      } else if (ring == rings - 1) {
        AddConvexFace(m, {at(ring, s), at(ring, s + 1), at(rings, 0)}, Vector3(0));
      } else {
        AddConvexFace(m, {at(ring, s), at(ring, s + 1), at(ring + 1, s + 1), at(ring + 1, s)}, Vector3(0));
      }
    }
  return WithOneSubmesh(std::move(m), "Sphere");
}

Mesh Mesh::Quad(const Vector2& size, const Vector3& normal) {
  Mesh m;
  // A normal too short to normalize falls back to up.
  Vector3 n = glm::length(normal) > 1e-6f ? glm::normalize(normal) : Vector3(0, 1, 0);
  Quaternion turn = glm::rotation(Vector3(0, 1, 0), n);
  float x = size.x / 2, z = size.y / 2;
  std::vector<Vector3> c = {turn * Vector3(-x, 0, -z), turn * Vector3(x, 0, -z), turn * Vector3(x, 0, z),
                            turn * Vector3(-x, 0, z)};
  // The sheet has no inside, so a point behind it stands in and makes the front face n.
  AddConvexFace(m, c, -n);
  return WithOneSubmesh(std::move(m), "Quad");
}

Matrix4 ComposeTRS(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
  // Scaling the rotation's columns equals multiplying by a scale matrix on its right: a point is
  // scaled along its own axes, then turned, then moved.
  Matrix4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vector4(position, 1);
  return m;
}

MeshBuilder& MeshBuilder::Add(const Mesh& part, const Matrix4& transform, int submesh, std::optional<Color> tint) {
  std::string why;
  if (!part.Validate(&why)) {
    Debug::LogError("MeshBuilder: part skipped, " + why);
    return *this;
  }
  if (submesh < 0) {
    Debug::LogWarning(Format("MeshBuilder: submesh {0} is negative, using 0", submesh));
    submesh = 0;
  }
  // The part's indices count from its own first vertex; adding base shifts them past the vertices
  // already merged.
  const uint32_t base = uint32_t(positions_.size());
  glm::mat3 linear(transform);
  // The inverse transpose keeps normals at right angles to their surface under uneven scale. With
  // scale (2, 1, 1), the direction (1, 1, 0) becomes (0.5, 1, 0) before its length is restored.
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
  const bool mirrored = glm::determinant(linear) < 0;  // a mirror turns the winding inside out
  for (size_t i = 0; i < part.positions.size(); ++i) {
    positions_.push_back(Vector3(transform * Vector4(part.positions[i], 1)));
    Vector3 n = normalMatrix * part.normals[i];
    float len = glm::length(n);
    // The test is false for a NaN length as well as a tiny one; the part's own normal is then kept
    // unturned.
    normals_.push_back(len > 1e-12f ? n / len : part.normals[i]);
  }
  if (tint || !part.colors.empty()) {
    // The first coloured part fills in a default colour for the vertices before it, so that
    // colours match positions one to one. After two plain parts of 24 vertices, base is 48 and 48
    // entries are added.
    if (!hasColors_) colors_.assign(base, Color{});
    hasColors_ = true;
  }
  if (hasColors_)
    for (size_t i = 0; i < part.positions.size(); ++i)
      colors_.push_back(tint ? *tint : (part.colors.empty() ? Color{} : part.colors[i]));

  std::vector<SubMesh> ranges = part.submeshes;
  // A part that lists no submeshes counts as one range over all its indices.
  if (ranges.empty() && !part.indices.empty()) ranges.push_back({0, uint32_t(part.indices.size())});
  for (size_t j = 0; j < ranges.size(); ++j) {
    // A part with two submeshes added at submesh 1 fills groups 1 and 2. Group 0 stays empty if
    // nothing else uses it, but Build still emits it, so material positions hold.
    size_t target = size_t(submesh) + j;
    if (groups_.size() <= target) groups_.resize(target + 1);
    auto& out = groups_[target];
    const uint32_t end = ranges[j].indexStart + ranges[j].indexCount;
    for (uint32_t k = ranges[j].indexStart; k + 3 <= end; k += 3) {
      uint32_t a = part.indices[k], b = part.indices[k + 1], c = part.indices[k + 2];
      if (mirrored) std::swap(b, c);
      out.push_back(base + a);
      out.push_back(base + b);
      out.push_back(base + c);
    }
  }
  return *this;
}

// Copies the accumulators instead of moving them, so the builder can take more parts and build
// again.
Mesh MeshBuilder::Build(std::string name) const {
  Mesh m;
  m.name = std::move(name);
  m.positions = positions_;
  m.normals = normals_;
  if (hasColors_) m.colors = colors_;
  for (const auto& g : groups_) {
    // The start is the index count so far: groups of 36 and 12 indices become ranges (0, 36) and
    // (36, 12).
    m.submeshes.push_back({uint32_t(m.indices.size()), uint32_t(g.size())});
    m.indices.insert(m.indices.end(), g.begin(), g.end());
  }
  return m;
}

// Needs at least three corners, in order round the edge, with the first three not in one line,
// because they alone give the normal.
void AddConvexFace(Mesh& m, std::vector<Vector3> corners, const Vector3& inside) {
  Vector3 center(0);
  for (auto& c : corners) center += c;
  center /= float(corners.size());
  Vector3 n = glm::cross(corners[1] - corners[0], corners[2] - corners[0]);
  // From a point inside a convex solid, the way to a face's centre leads outwards. A negative dot
  // product means the normal points inwards, so the winding and the normal turn over together.
  if (glm::dot(n, center - inside) < 0) {
    std::reverse(corners.begin(), corners.end());
    n = -n;
  }
  n = glm::normalize(n);
  uint32_t base = uint32_t(m.positions.size());
  for (auto& c : corners) {
    m.positions.push_back(c);
    m.normals.push_back(n);
  }
  // Every triangle shares corner 0: a quad gives (0, 1, 2) and (0, 2, 3), and n corners give n - 2
  // triangles.
  for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
    m.indices.push_back(base);
    m.indices.push_back(base + i);
    m.indices.push_back(base + i + 1);
  }
}

Mesh WithOneSubmesh(Mesh m, const char* name) {
  m.name = name;
  m.submeshes = {SubMesh{0, uint32_t(m.indices.size())}};
  return m;
}

namespace {
// Weak: a set nobody takes (no renderer, a headless run) keeps nothing alive.
std::vector<std::weak_ptr<const Mesh>>& Expected() {
  static std::vector<std::weak_ptr<const Mesh>> expected;
  return expected;
}
}  // namespace

void ExpectMeshes(const std::vector<MeshRef>& meshes) { Expected().assign(meshes.begin(), meshes.end()); }

// The result owns its meshes while the caller keeps it. Clearing hands out each set once; another
// call before the next ExpectMeshes returns an empty list.
std::vector<MeshRef> TakeExpectedMeshes() {
  std::vector<MeshRef> live;
  for (const auto& weak : Expected())
    if (MeshRef mesh = weak.lock()) live.push_back(std::move(mesh));
  Expected().clear();
  return live;
}

}  // namespace dt
