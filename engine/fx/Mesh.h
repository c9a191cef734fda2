#pragma once
// Triangle meshes and the low-poly primitives the game's models are built from.
//
// Triangles (a, b, c) are wound so that cross(b - a, c - a) points out of their front face, along the
// normal; through the engine's left-handed view (Camera::ViewMatrix) front faces therefore appear
// clockwise on screen, as in the engine the game was designed for. Primitives are flat-shaded (each face has its own vertices and normal), centred on the origin, and have one
// submesh; MeshBuilder merges transformed parts into one mesh whose submeshes each take a material.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace dt {

struct SubMesh {
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
};

struct Mesh {
  std::string name;
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;   // one per position
  std::vector<Color> colors;      // empty, or one per position
  std::vector<uint32_t> indices;  // three per triangle
  std::vector<SubMesh> submeshes; // index ranges, one material each

  size_t VertexCount() const { return positions.size(); }
  size_t TriangleCount() const { return indices.size() / 3; }
  Bounds bounds() const;  // of the positions; zero for an empty mesh
  // False with a reason when the arrays disagree (the renderer refuses such a mesh).
  bool Validate(std::string* error = nullptr) const;

  // Primitives. Sizes are full extents; `sides` and `rings` are clamped to sensible minimums.
  static Mesh Box(const Vector3& size = Vector3(1));
  // A ramp: full-size bottom, rising along +z from height 0 at the back to size.y at the front.
  static Mesh Wedge(const Vector3& size = Vector3(1));
  static Mesh Cylinder(float radius = 0.5f, float height = 1, int sides = 8);  // axis y
  static Mesh Cone(float radius = 0.5f, float height = 1, int sides = 8);      // apex at +y
  static Mesh Sphere(float radius = 0.5f, int rings = 4, int sides = 8);       // latitude-longitude
  // A flat rectangle facing `normal` (up by default), size.x across and size.y along.
  static Mesh Quad(const Vector2& size = Vector2(1), const Vector3& normal = Vector3(0, 1, 0));
};

// Appends a convex polygon as a triangle fan with one flat normal. The winding is fixed from
// `inside`, a point inside the solid (or behind a flat shape), so callers list corners in either order.
void AddConvexFace(Mesh& m, std::vector<Vector3> corners, const Vector3& inside);
// Names the mesh and makes all of it one submesh.
Mesh WithOneSubmesh(Mesh m, const char* name);
using MeshRef = std::shared_ptr<const Mesh>;

// Meshes the coming frames are about to show (the next level, made while the win screen is up). A
// renderer takes them at its next frame and uploads them then, so that the first frame that shows
// them does not. A later call replaces a set not taken yet; meshes gone meanwhile are skipped.
void ExpectMeshes(const std::vector<MeshRef>& meshes);
std::vector<MeshRef> TakeExpectedMeshes();

// Translation * rotation * scale, the order a Transform applies them.
Matrix4 ComposeTRS(const Vector3& position, const Quaternion& rotation = math::Identity(),
                   const Vector3& scale = Vector3(1));

// Merges parts into one mesh. Part submesh j goes to submesh `submesh + j` of the result; a tint gives
// the part's vertices that colour (others stay white once any part has colours).
class MeshBuilder {
 public:
  MeshBuilder& Add(const Mesh& part, const Matrix4& transform = Matrix4(1), int submesh = 0,
                   std::optional<Color> tint = std::nullopt);
  MeshBuilder& Add(const Mesh& part, const Vector3& position, const Quaternion& rotation = math::Identity(),
                   const Vector3& scale = Vector3(1), int submesh = 0, std::optional<Color> tint = std::nullopt) {
    return Add(part, ComposeTRS(position, rotation, scale), submesh, tint);
  }
  Mesh Build(std::string name = {}) const;
  MeshRef BuildShared(std::string name = {}) const { return std::make_shared<const Mesh>(Build(std::move(name))); }

 private:
  std::vector<Vector3> positions_, normals_;
  std::vector<Color> colors_;
  bool hasColors_ = false;
  std::vector<std::vector<uint32_t>> groups_;  // indices per submesh
};

}  // namespace dt
