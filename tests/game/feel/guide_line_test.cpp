// The guide line's chevron strip: spacing along the polyline and round corners, none on the
// destination, lying flat and pointing the way; in the scene, rebuilt only when its points move.
#include <cmath>

#include "engine/fx/MeshRenderer.h"
#include "engine/spline/SplineAnimate.h"
#include "engine/spline/SplineContainer.h"
#include "game/orders/NavmeshPathDraw.h"
#include "tests/game/feel/feel_fixture.h"

using namespace dt;

namespace {

struct Chevron {
  Vector3 center{0.0f}, tip{0.0f};
};
// Chevrons are two quads of four corners each, in order.
std::vector<Chevron> ChevronsOf(const Mesh& m) {
  std::vector<Chevron> out;
  for (size_t i = 0; i + 8 <= m.positions.size(); i += 8) {
    Chevron c;
    for (size_t k = 0; k < 8; ++k) c.center += m.positions[i + k] / 8.0f;
    c.tip = m.positions[i];
    out.push_back(c);
  }
  return out;
}

TEST(GuideLineStrip, OneChevronEverySpacingAlongTheLineAndRoundCornersPointingTheWay) {
  // The vehicle, then an L: 6 units north, 6 east.
  const std::vector<Vector3> line = {{0, 0.2f, -0.8f}, {0, 0.2f, 0}, {0, 0.2f, 6}, {6, 0.2f, 6}};
  const Mesh m = NavmeshPathDraw::ChevronMesh(line, 2, 1.5f, 0.9f, 0.3f);
  std::string why;
  ASSERT_TRUE(m.Validate(&why)) << why;
  for (const Vector3& n : m.normals) EXPECT_GT(n.y, 0.99f) << "flat on the road, facing up";
  const auto chevrons = ChevronsOf(m);
  ASSERT_EQ(chevrons.size(), 6u) << "at 0, 2, 4 north, then 6, 8, 10 along the path; none on the destination";
  const Vector3 expected[] = {{0, 0, 0}, {0, 0, 2}, {0, 0, 4}, {0, 0, 6}, {2, 0, 6}, {4, 0, 6}};
  for (size_t i = 0; i < chevrons.size(); ++i) {
    const Vector3 c = chevrons[i].center;
    EXPECT_LT(glm::length(Vector3(c.x, 0, c.z) - expected[i]), 0.3f) << "chevron " << i;
    EXPECT_NEAR(c.y, 0.2f, 1e-5f);
  }
  EXPECT_GT(chevrons[1].tip.z, chevrons[1].center.z) << "points north on the first leg";
  EXPECT_GT(chevrons[5].tip.x, chevrons[5].center.x) << "and east on the second";
  for (const Vector3& p : m.positions) EXPECT_LT(p.z, 6.8f);
}

TEST(GuideLineStrip, DegenerateLinesGiveNoChevronsAndNoBadNumbers) {
  struct Case {
    const char* name;
    std::vector<Vector3> line;
    float spacing;
  } cases[] = {{"no points", {}, 2},
               {"one point", {{1, 0, 1}}, 2},
               {"no spacing", {{0, 0, 0}, {0, 0, 10}}, 0},
               {"shorter than a chevron", {{0, 0, 0}, {0, 0, 0.5f}}, 2},
               {"points on top of each other", {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 2},
               {"straight up", {{0, 0, 0}, {0, 10, 0}}, 2}};
  for (const Case& c : cases) {
    const Mesh m = NavmeshPathDraw::ChevronMesh(c.line, c.spacing, 1.5f, 0.9f, 0.3f);
    EXPECT_EQ(m.TriangleCount(), 0u) << c.name;
  }
  // A single leg (destination behind the vehicle) starts at the vehicle.
  const Mesh leg = NavmeshPathDraw::ChevronMesh({{0, 0, 0}, {0, 0, -5}}, 2, 1.5f, 0.9f, 0.3f);
  EXPECT_EQ(ChevronsOf(leg).size(), 3u);
  for (const Vector3& p : leg.positions) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.z));
}

class GuideLineTest : public FeelTest {};

TEST_F(GuideLineTest, TheStripIsRebuiltOnlyWhenItsPointsMoveAndGoesWithTheDestination) {
  Boot();
  PlayUntilGameplay();
  NavmeshPathDraw& draw = *player().navmeshPathDraw;
  SplineAnimate& route = *movement().spline;
  GameObject* goal = h().world().CreateGameObject("Goal");
  goal->transform().SetPosition(route.Container()->PositionAtDistance(route.distance + 60));
  draw.destination = goal;
  draw.gameObject().SetActive(true);
  h().Step();
  ASSERT_NE(draw.strip(), nullptr);
  auto* filter = draw.strip()->GetComponent<MeshFilter>();
  ASSERT_TRUE(filter->mesh);
  EXPECT_GT(ChevronsOf(*filter->mesh).size(), 20u);
  EXPECT_LT(glm::length(draw.strip()->transform().position()), 1e-4f) << "world-space vertices, held at the origin";

  // Standing still, and creeping less than the spacing, keep the very same mesh.
  const MeshRef first = filter->mesh;
  h().Step(3);
  EXPECT_EQ(filter->mesh, first);
  const float at = route.distance;
  route.distance = std::floor(at / draw.spacing) * draw.spacing + draw.spacing * 0.9f;
  h().Step();
  EXPECT_EQ(filter->mesh, first);
  route.distance += draw.spacing;
  h().Step();
  EXPECT_NE(filter->mesh, first) << "a chevron passed under the vehicle";
  EXPECT_LT(glm::length(draw.strip()->transform().position()), 1e-4f);

  draw.destination.Reset();
  h().Step();
  EXPECT_FALSE(filter->mesh) << "no destination, no line";
  draw.destination = goal;
  draw.gameObject().SetActive(false);
  h().Step();
  EXPECT_FALSE(draw.strip()->activeInHierarchy());
  EXPECT_TRUE(draw.points.empty());
}

// The line keeps what it found on the route from frame to frame: a goal moved along the route, or the
// route itself moved, must show at once.
TEST_F(GuideLineTest, TheLineFollowsAMovedDestinationAndAMovedRoute) {
  Boot();
  PlayUntilGameplay();
  NavmeshPathDraw& draw = *player().navmeshPathDraw;
  SplineAnimate& drive = *movement().spline;
  SplineContainer& route = *drive.Container();
  const Vector3 lifted(0, draw.lift, 0);
  GameObject* goal = h().world().CreateGameObject("Goal");
  draw.destination = goal;
  draw.gameObject().SetActive(true);
  // The last point on the route is the one nearest the goal.
  auto nearestToGoal = [&] { return draw.points[draw.points.size() - 2]; };
  for (float ahead : {40.0f, 20.0f, 50.0f}) {
    goal->transform().SetPosition(route.PositionAtDistance(drive.distance + ahead));
    h().Step();
    ASSERT_GE(draw.points.size(), 3u);
    EXPECT_LT(glm::length(nearestToGoal() - (goal->transform().position() + lifted)), 0.05f) << ahead << " m ahead";
  }

  const std::vector<Vector3> before = draw.points;
  const Vector3 shift(3, 0, -2);
  route.transform().SetPosition(route.transform().position() + shift);
  goal->transform().SetPosition(goal->transform().position() + shift);
  h().Step();
  ASSERT_EQ(draw.points.size(), before.size());
  for (size_t i = 1; i + 1 < before.size(); ++i)
    EXPECT_LT(glm::length(draw.points[i] - (before[i] + shift)), 0.05f) << "point " << i << " moved with the route";
}

}  // namespace
