#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/fx/Mesh.h"

namespace dt {
namespace {

using math::kPi;

// Signed volume by the divergence theorem: positive and exact only for a closed surface whose
// triangles all wind counter-clockwise seen from outside.
float SignedVolume(const Mesh& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vector3 &a = m.positions[m.indices[i]], &b = m.positions[m.indices[i + 1]], &c = m.positions[m.indices[i + 2]];
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return float(v);
}

// Every triangle's winding agrees with the normals stored on its vertices.
void ExpectWindingMatchesNormals(const Mesh& m) {
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    uint32_t a = m.indices[i], b = m.indices[i + 1], c = m.indices[i + 2];
    Vector3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    for (uint32_t v : {a, b, c}) EXPECT_GT(glm::dot(face, m.normals[v]), 0) << m.name << " triangle " << i / 3;
  }
}

float PrismArea(float r, int n) { return 0.5f * float(n) * r * r * std::sin(2 * kPi / float(n)); }

TEST(Mesh, PrimitivesAreClosedOutwardSolidsOfTheRightVolume) {
  struct Case {
    Mesh mesh;
    float volume;
    Vector3 extent;
  };
  const Case cases[] = {
      {Mesh::Box({2, 3, 4}), 24, {2, 3, 4}},
      {Mesh::Wedge({2, 1, 4}), 4, {2, 1, 4}},
      {Mesh::Cylinder(1, 2, 6), PrismArea(1, 6) * 2, {2, 2, 2 * std::sin(kPi / 3)}},
      {Mesh::Cone(1, 3, 8), PrismArea(1, 8) * 3 / 3, {2, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mesh.name);
    std::string why;
    EXPECT_TRUE(c.mesh.Validate(&why)) << why;
    ASSERT_EQ(c.mesh.submeshes.size(), 1u);
    EXPECT_EQ(c.mesh.submeshes[0].indexCount, c.mesh.indices.size());
    EXPECT_NEAR(SignedVolume(c.mesh), c.volume, 1e-3f);
    ExpectWindingMatchesNormals(c.mesh);
    Vector3 size = c.mesh.bounds().size();
    EXPECT_LT(glm::length(size - c.extent), 1e-4f);
    EXPECT_LT(glm::length(c.mesh.bounds().center), 1e-4f);
  }
  // The low-poly sphere is an inscribed polyhedron: closed, outward, a little under the true ball.
  Mesh s = Mesh::Sphere(1, 6, 12);
  ExpectWindingMatchesNormals(s);
  EXPECT_GT(SignedVolume(s), 0.75f * 4 / 3 * kPi);
  EXPECT_LT(SignedVolume(s), 4.0f / 3 * kPi);
}

TEST(Mesh, WedgeRisesTowardsItsFront) {
  Mesh w = Mesh::Wedge({1, 2, 4});
  for (const Vector3& p : w.positions)
    if (p.z < -1.99f) {
      EXPECT_NEAR(p.y, -1, 1e-5f);  // the back edge lies on the ground
    }
  bool frontTop = false;
  for (const Vector3& p : w.positions) frontTop |= p.z > 1.99f && p.y > 0.99f;
  EXPECT_TRUE(frontTop);
}

TEST(Mesh, QuadFacesTheRequestedSide) {
  for (Vector3 n : {Vector3(0, 1, 0), Vector3(0, 0, -1), Vector3(0, -1, 0), Vector3(1, 0, 0)}) {
    Mesh q = Mesh::Quad({2, 3}, n);
    ASSERT_EQ(q.TriangleCount(), 2u);
    ExpectWindingMatchesNormals(q);
    EXPECT_LT(glm::length(q.normals[0] - n), 1e-5f);
    for (const Vector3& p : q.positions) EXPECT_NEAR(glm::dot(p, n), 0, 1e-5f);
  }
}

TEST(MeshBuilder, MergesTransformedPartsIntoSubmeshes) {
  Mesh box = Mesh::Box(Vector3(1));
  MeshBuilder b;
  b.Add(box, Vector3(0, 0.5f, 0), math::Identity(), Vector3(2, 1, 4), 0);         // body
  b.Add(Mesh::Cylinder(0.3f, 0.2f, 6), Vector3(1, 0.3f, 1.5f), math::Euler(0, 0, 90), Vector3(1), 1,
        Color{0, 0, 0, 1});                                                       // a black wheel
  b.Add(box, Vector3(0, 1.5f, 0), math::Identity(), Vector3(-1, 1, 1), 0);        // mirrored cabin
  Mesh car = b.Build("car");

  std::string why;
  ASSERT_TRUE(car.Validate(&why)) << why;
  ASSERT_EQ(car.submeshes.size(), 2u);
  EXPECT_EQ(car.submeshes[0].indexCount, 2 * box.indices.size());
  EXPECT_EQ(car.submeshes[1].indexStart, car.submeshes[0].indexCount);
  EXPECT_EQ(car.VertexCount(), 2 * box.VertexCount() + Mesh::Cylinder(0.3f, 0.2f, 6).VertexCount());
  // Mirroring flips the winding back outwards, so every part adds positive volume.
  EXPECT_NEAR(SignedVolume(car), 8 + 1 + PrismArea(0.3f, 6) * 0.2f, 1e-3f);
  ExpectWindingMatchesNormals(car);
  EXPECT_LT(glm::length(car.bounds().min() - Vector3(-1, 0, -2)), 1e-4f);
  // The tint colours only the wheel; the boxes read white.
  ASSERT_EQ(car.colors.size(), car.VertexCount());
  EXPECT_EQ(car.colors.front(), (Color{1, 1, 1, 1}));
  EXPECT_EQ(car.colors[box.VertexCount()], (Color{0, 0, 0, 1}));
  EXPECT_EQ(car.colors.back(), (Color{1, 1, 1, 1}));
}

TEST(MeshBuilder, RefusesBrokenPartsWithAMessage) {
  LogCapture log;
  Mesh broken = Mesh::Box();
  broken.indices.push_back(9999);
  broken.indices.push_back(0);
  broken.indices.push_back(1);
  Mesh m = MeshBuilder().Add(broken).Add(Mesh::Quad()).Build();
  EXPECT_TRUE(log.ContainsSubstring("index 9999 out of range"));
  EXPECT_EQ(m.VertexCount(), 4u);
  EXPECT_TRUE(m.Validate());
}

// The set a renderer takes is the latest one asked for, without the meshes that died meanwhile, and
// it is taken once.
TEST(ExpectedMeshes, TheLatestSetIsTakenOnceWithoutDeadMeshes) {
  TakeExpectedMeshes();
  auto kept = std::make_shared<const Mesh>(Mesh::Box());
  auto dropped = std::make_shared<const Mesh>(Mesh::Box());
  auto replaced = std::make_shared<const Mesh>(Mesh::Box());
  ExpectMeshes({replaced});
  ExpectMeshes({kept, dropped});
  dropped.reset();
  EXPECT_EQ(TakeExpectedMeshes(), std::vector<MeshRef>{kept});
  EXPECT_TRUE(TakeExpectedMeshes().empty());
}

}  // namespace
}  // namespace dt
