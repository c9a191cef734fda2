#include <gtest/gtest.h>

#include "engine/physics/Shape.h"

using namespace dt;
using physics::Shape;

namespace {

Shape Box(Vector3 c, Vector3 size, Vector3 eulerDeg = Vector3(0)) {
  Shape s;
  s.kind = Shape::Kind::Box;
  s.center = c;
  s.half = size * 0.5f;
  s.rotation = math::Euler(eulerDeg);
  return s;
}
Shape Ball(Vector3 c, float r) {
  Shape s;
  s.kind = Shape::Kind::Sphere;
  s.center = c;
  s.radius = r;
  return s;
}

struct OverlapCase {
  const char* name;
  Shape a, b;
  bool overlap;
};

TEST(ShapeOverlap, Table) {
  const Vector3 one(1);
  const OverlapCase cases[] = {
      {"faces nearly touching", Box({0, 0, 0}, one), Box({0.99f, 0, 0}, one), true},
      {"faces apart", Box({0, 0, 0}, one), Box({1.01f, 0, 0}, one), false},
      {"faces exactly touching count", Box({0, 0, 0}, one), Box({1, 0, 0}, one), true},
      // A cube turned 45 degrees reaches 0.707 along x.
      {"turned corner reaches", Box({0, 0, 0}, one, {0, 45, 0}), Box({1.2f, 0, 0}, one), true},
      {"turned corner short", Box({0, 0, 0}, one, {0, 45, 0}), Box({1.22f, 0, 0}, one), false},
      // Crossed edges (one along z, one along y): only the edge-by-edge axis x separates them.
      {"crossed edges touch", Box({0, 0, 0}, one, {0, 0, 45}), Box({1.40f, 0, 0}, one, {0, 45, 0}), true},
      {"crossed edges apart", Box({0, 0, 0}, one, {0, 0, 45}), Box({1.45f, 0, 0}, one, {0, 45, 0}), false},
      {"thin plate inside a big box", Box({0, 0, 0}, {10, 10, 10}), Box({1, 2, 3}, {3, 2, 0.01f}, {0, 30, 0}), true},
      // Near a corner the bounding boxes overlap but the sphere does not reach the corner.
      {"sphere at the corner touches", Box({0, 0, 0}, one), Ball({0.7f, 0.7f, 0}, 0.3f), true},
      {"sphere off the corner", Box({0, 0, 0}, one), Ball({0.75f, 0.75f, 0}, 0.3f), false},
      // Along the turned box's face normal (1,0,1): the face is 1 away, its bounding box reaches 1.41.
      {"sphere by a turned face", Box({0, 0, 0}, {2, 2, 2}, {0, 45, 0}), Ball({0.9f, 0, 0.9f}, 0.3f), true},
      {"sphere beyond a turned face", Box({0, 0, 0}, {2, 2, 2}, {0, 45, 0}), Ball({1.0f, 0, 1.0f}, 0.3f), false},
      {"spheres touch", Ball({0, 0, 0}, 0.5f), Ball({0, 0.99f, 0}, 0.5f), true},
      {"spheres apart", Ball({0, 0, 0}, 0.5f), Ball({0, 1.01f, 0}, 0.5f), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(physics::Overlap(c.a, c.b), c.overlap) << c.name;
    EXPECT_EQ(physics::Overlap(c.b, c.a), c.overlap) << c.name << " (swapped)";
  }
}

TEST(ShapeOverlap, BoundsHoldTheTurnedBox) {
  Shape s = Box({1, 2, 3}, {2, 1, 4}, {0, 90, 0});
  physics::Aabb b = s.Bounds();
  EXPECT_NEAR(b.min.x, 1 - 2, 1e-4);  // the 4-long side now lies along x
  EXPECT_NEAR(b.max.z, 3 + 1, 1e-4);
  EXPECT_NEAR(b.max.y, 2 + 0.5, 1e-4);
}
}  // namespace
