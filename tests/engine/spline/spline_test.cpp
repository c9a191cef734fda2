#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/spline/Spline.h"

namespace dt {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float tol, const char* what = "") {
  EXPECT_LT(glm::length(a - b), tol) << what << " (" << a.x << "," << a.y << "," << a.z << ") vs (" << b.x << ","
                                     << b.y << "," << b.z << ")";
}

std::vector<Vector3> Circle(float r, int n) {
  std::vector<Vector3> k;
  for (int i = 0; i < n; ++i) {
    float a = 2 * math::kPi * i / n;
    k.push_back({r * std::cos(a), 0, r * std::sin(a)});
  }
  return k;
}

struct Route {
  const char* name;
  std::vector<Vector3> knots;
  bool closed;
};

const std::vector<Route>& Routes() {
  static const std::vector<Route> routes = {
      {"straight", {{0, 0, 0}, {0, 0, 5}, {0, 0, 12}}, false},
      {"grid corner", {{0, 0, 0}, {0, 0, 20}, {20, 0, 20}}, false},
      {"uneven zigzag", {{0, 0, 0}, {0, 0, 20}, {2, 0, 20}, {2, 0, 22}, {20, 0, 22}}, false},
      {"ramp", {{0, 0, 0}, {0, 0, 10}, {0, 3, 16}, {0, 3, 30}}, false},
      {"closed square", {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}}, true},
  };
  return routes;
}

TEST(Spline, PassesThroughEveryKnotInOrder) {
  for (const Route& r : Routes()) {
    SCOPED_TRACE(r.name);
    Spline s(r.knots, r.closed);
    float previous = -1;
    for (int i = 0; i < int(r.knots.size()); ++i) {
      float d = s.KnotDistance(i);
      EXPECT_GT(d, previous);
      previous = d;
      ExpectNear(s.PositionAtDistance(d), r.knots[size_t(i)], 1e-3f, "knot");
    }
    if (!r.closed) {
      EXPECT_NEAR(s.KnotDistance(int(r.knots.size()) - 1), s.Length(), 1e-4f);
    }
  }
}

TEST(Spline, ArcLengthMatchesKnownShapes) {
  EXPECT_NEAR(Spline({{0, 0, 0}, {0, 0, 5}, {0, 0, 12}}).Length(), 12.0f, 1e-4f);
  // 64 knots on a circle of radius 10: the closed curve is within a hair of the true circumference.
  Spline circle(Circle(10, 64), true);
  EXPECT_NEAR(circle.Length(), 2 * math::kPi * 10, 0.01f);
  // Equal distances are equal arcs: on the circle, distance d lies at angle d / r from the first knot.
  for (float d : {3.0f, 17.5f, 40.0f}) {
    Vector3 p = circle.PositionAtDistance(d);
    float angle = std::atan2(p.z, p.x);
    if (angle < 0) angle += 2 * math::kPi;
    EXPECT_NEAR(angle * 10, d, 0.02f) << d;
  }
}

TEST(Spline, EqualDistancesCoverEqualChordsOnUnevenKnots) {
  // Knots bunched at one end: a parameter-based walk would crawl there and race elsewhere.
  Spline s({{0, 0, 0}, {0.5f, 0, 0.5f}, {1, 0, 1.2f}, {10, 0, 4}, {20, 0, 20}});
  const float step = s.Length() / 400;
  float minChord = 1e9f, maxChord = 0;
  for (int i = 0; i < 400; ++i) {
    float c = glm::length(s.PositionAtDistance((i + 1) * step) - s.PositionAtDistance(i * step));
    minChord = std::min(minChord, c);
    maxChord = std::max(maxChord, c);
  }
  EXPECT_GT(minChord, step * 0.995f);
  EXPECT_LE(maxChord, step * 1.0001f);
}

TEST(Spline, SharpGridCornersMakeNoLoopsCuspsOrOvershoot) {
  // A U-turn whose short side is a tenth of the long ones: uniform Catmull-Rom loops 1.25 units past
  // the short side; the centripetal curve keeps close and always moves forward along each chord.
  std::vector<Vector3> k = {{0, 0, 0}, {0, 0, 10}, {1, 0, 10}, {1, 0, 0}};
  Spline s(k);
  float maxZ = -1e9f;
  for (int seg = 0; seg + 1 < int(k.size()); ++seg) {
    Vector3 chord = glm::normalize(k[size_t(seg) + 1] - k[size_t(seg)]);
    float d0 = s.KnotDistance(seg), d1 = s.KnotDistance(seg + 1);
    for (int i = 0; i <= 200; ++i) {
      float d = d0 + (d1 - d0) * i / 200;
      EXPECT_GT(glm::dot(s.TangentAtDistance(d), chord), 0.5f) << "segment " << seg << " at " << d;
      maxZ = std::max(maxZ, s.PositionAtDistance(d).z);
    }
  }
  EXPECT_LT(maxZ, 10.25f);
}

TEST(Spline, TangentIsUnitAndAlongTravel) {
  Spline s({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  for (float t : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f}) EXPECT_NEAR(glm::length(s.EvaluateTangent(t)), 1.0f, 1e-4f);
  ExpectNear(s.TangentAtDistance(0), {0, 0, 1}, 1e-3f, "start");
  ExpectNear(s.TangentAtDistance(s.Length()), {1, 0, 0}, 1e-3f, "end");
  // Numerical derivative agrees with the analytic tangent mid-corner.
  float d = s.Length() / 2;
  Vector3 fd = glm::normalize(s.PositionAtDistance(d + 0.01f) - s.PositionAtDistance(d - 0.01f));
  ExpectNear(s.TangentAtDistance(d), fd, 1e-3f, "mid");
}

TEST(Spline, DistancesClampOnOpenAndWrapOnClosedRoutes) {
  Spline open({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}});
  Spline loop(Circle(5, 12), true);
  const float L = loop.Length();
  struct Case {
    const Spline* s;
    float d, same;
  };
  const Case cases[] = {
      {&open, -4, 0},           {&open, open.Length() + 7, open.Length()},
      {&loop, L + 2.5f, 2.5f},  {&loop, -2.5f, L - 2.5f},
      {&loop, 3 * L + 1, 1},    {&loop, L, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    ExpectNear(c.s->PositionAtDistance(c.d), c.s->PositionAtDistance(c.same), 1e-3f);
    EXPECT_NEAR(c.s->ClampDistance(c.d), c.same, 1e-3f);
  }
  ExpectNear(open.EvaluatePosition(1.5f), {10, 0, 10}, 1e-4f, "t beyond 1");
  // The closed route joins smoothly: no kink in the direction at the seam.
  ExpectNear(loop.TangentAtDistance(L - 0.001f), loop.TangentAtDistance(0.001f), 2e-3f, "seam");
}

TEST(Spline, NearestDistanceFindsTheClosestPointAndTheGap) {
  Spline s({{0, 0, 0}, {0, 0, 10}, {10, 0, 10}, {10, 0, 30}});
  for (float d : {0.0f, 4.0f, 11.3f, 14.0f, 27.5f}) {
    SCOPED_TRACE(d);
    Vector3 onCurve = s.PositionAtDistance(d);
    Vector3 side = glm::normalize(glm::cross(Vector3(0, 1, 0), s.TangentAtDistance(d)));
    float gap = -1;
    EXPECT_NEAR(s.NearestDistance(onCurve + side * 0.8f, &gap), d, 0.01f);
    EXPECT_NEAR(gap, 0.8f, 0.01f);
  }
  float gap = -1;
  EXPECT_NEAR(s.NearestDistance({10, 0, 35}, &gap), s.Length(), 1e-3f);  // past the end
  EXPECT_NEAR(gap, 5.0f, 1e-3f);

  Spline loop(Circle(5, 12), true);  // near the seam of a closed route
  EXPECT_NEAR(loop.NearestDistance({5.5f, 0, -0.01f}, &gap), loop.Length() - 0.01f, 0.01f);
  EXPECT_NEAR(gap, 0.5f, 0.01f);
}

TEST(Spline, DegenerateKnotListsStayFinite) {
  LogCapture log;
  Spline empty;
  ExpectNear(empty.PositionAtDistance(3), {0, 0, 0}, 1e-6f);
  EXPECT_EQ(empty.Length(), 0);

  Spline single({{1, 2, 3}});
  ExpectNear(single.PositionAtDistance(5), {1, 2, 3}, 1e-6f);
  ExpectNear(single.TangentAtDistance(5), {0, 0, 1}, 1e-6f);
  float gap = 0;
  EXPECT_EQ(single.NearestDistance({1, 2, 7}, &gap), 0);
  EXPECT_NEAR(gap, 4, 1e-5f);

  // Repeated knots and a closing duplicate are merged; a NaN knot is dropped and reported.
  Spline dup({{0, 0, 0}, {0, 0, 0}, {0, 0, 4}, {NAN, 0, 0}, {4, 0, 4}, {0, 0, 0}}, true);
  EXPECT_TRUE(log.ContainsSubstring("not finite"));
  EXPECT_EQ(dup.SegmentCount(), 3);
  for (int i = 0; i <= 20; ++i) {
    Vector3 p = dup.EvaluatePosition(i / 20.0f), t = dup.EvaluateTangent(i / 20.0f);
    EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + t.x + t.y + t.z));
  }
  EXPECT_NEAR(dup.KnotDistance(1), 0, 1e-6f);
  EXPECT_NEAR(dup.KnotDistance(5), 0, 1e-6f);  // the closing duplicate is the start
}

// The length table is made when first asked for: a spline given new knots, or copied before it was
// ever queried, answers every query as one built from those knots and queried at once.
TEST(Spline, QueriesAfterNewKnotsOrACopyMatchAFreshSpline) {
  const auto& routes = Routes();
  for (size_t i = 0; i < routes.size(); ++i) {
    const Route& r = routes[i];
    const Route& before = routes[(i + 1) % routes.size()];
    const Spline fresh(r.knots, r.closed);
    Spline reused(before.knots, before.closed);
    reused.PositionAtDistance(1);  // the old table is built, then must not be used again
    reused.SetKnots(r.knots, r.closed);
    const Spline unqueried(r.knots, r.closed);
    const Spline copy = unqueried;
    for (const Spline* s : {static_cast<const Spline*>(&reused), &copy}) {
      EXPECT_EQ(s->Length(), fresh.Length()) << r.name;
      for (float d : {0.0f, 3.5f, fresh.Length() * 0.7f, fresh.Length() + 2})
        EXPECT_EQ(s->PositionAtDistance(d), fresh.PositionAtDistance(d)) << r.name << " at " << d;
      EXPECT_EQ(s->NearestDistance({4, 0, 9}), fresh.NearestDistance({4, 0, 9})) << r.name;
      EXPECT_EQ(s->KnotDistance(1), fresh.KnotDistance(1)) << r.name;
    }
  }
}

}  // namespace
}  // namespace dt
