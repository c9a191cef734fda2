#include "game/orders/NavmeshPathDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/fx/MeshRenderer.h"
#include "engine/scene/World.h"
#include "engine/spline/SplineContainer.h"
#include "game/flow/GameManger.h"

using namespace dt;

void NavmeshPathDraw::LateUpdate() {
  Rebuild();
  Draw();
}

void NavmeshPathDraw::Rebuild() {
  points.clear();
  if (!destination) return;
  SplineAnimate* animator = follow ? follow.Get() : (GameManger::instance->splineAnimate.Get());
  Vector3 lifted(0, lift, 0);
  Vector3 from = animator ? animator->transform().position() : transform().position();
  Vector3 to = destination->transform().position();
  points.push_back(from + lifted);
  SplineContainer* route = animator ? animator->Container() : nullptr;
  const Spline* world = route ? &route->WorldSpline() : nullptr;
  if (world && world->Length() > 0 && spacing > 0) {
    // The route's places are the same from frame to frame while the route and the destination
    // stay: the search for the destination and the points on the road are remembered.
    const bool sameRoute = route->objectId() == onRoute_.route && world == onRoute_.world &&
                           world->revision() == onRoute_.revision;
    if (!sameRoute) {
      onRoute_ = RouteCache{};
      onRoute_.route = route->objectId();
      onRoute_.world = world;
      onRoute_.revision = world->revision();
    }
    if (!onRoute_.endKnown || to != onRoute_.to) {
      onRoute_.to = to;
      onRoute_.end = world->NearestDistance(to);
      onRoute_.endKnown = true;
    }
    const float end = onRoute_.end;
    float start = animator->distance;
    // Only forward along the route: the vehicle cannot turn round. Whole multiples of the spacing
    // keep the points fixed on the road as the vehicle moves.
    std::vector<std::pair<float, Vector3>> placed;
    size_t known = 0;  // onRoute_.placed is ascending in distance, as the walk below
    auto at = [&](float d) {
      while (known < onRoute_.placed.size() && onRoute_.placed[known].first < d) ++known;
      Vector3 p = known < onRoute_.placed.size() && onRoute_.placed[known].first == d ? onRoute_.placed[known].second
                                                                                      : world->PositionAtDistance(d);
      placed.emplace_back(d, p);
      return p + lifted;
    };
    for (float d = (std::floor(start / spacing) + 1) * spacing; d < end; d += spacing) points.push_back(at(d));
    if (end > start) points.push_back(at(end));
    onRoute_.placed = std::move(placed);
  }
  points.push_back(to + lifted);
}

Mesh NavmeshPathDraw::ChevronMesh(const std::vector<Vector3>& line, float spacing, float width, float length,
                                  float thickness) {
  Mesh m;
  if (line.size() < 2 || !(spacing > 0)) return WithOneSubmesh(std::move(m), "guide_line");
  const Vector3 up(0, 1, 0);
  auto chevron = [&](const Vector3& at, Vector3 f) {
    f.y = 0;
    if (glm::length(f) < 1e-4f) return;
    f = glm::normalize(f);
    const Vector3 r = glm::cross(up, f);
    const Vector3 tip = at + f * (length * 0.5f), back = at - f * (length * 0.5f);
    const Vector3 backR = back + r * (width * 0.5f), backL = back - r * (width * 0.5f), t = f * thickness;
    const Vector3 below = at - up;
    AddConvexFace(m, {tip, backR, backR - t, tip - t}, below);
    AddConvexFace(m, {tip, tip - t, backL - t, backL}, below);
  };
  // One chevron every `spacing` of arc length, the first on the second point (the first is the
  // vehicle itself, which moves) unless the line is a single leg; none on top of the destination.
  const size_t first = line.size() > 2 ? 1 : 0;
  float total = 0;
  for (size_t i = first; i + 1 < line.size(); ++i) total += glm::length(line[i + 1] - line[i]);
  float next = 0, walked = 0;
  for (size_t i = first; i + 1 < line.size() && next <= total - length; ++i) {
    const Vector3 a = line[i], b = line[i + 1];
    const float seg = glm::length(b - a);
    if (seg > 1e-5f) {
      const Vector3 dir = (b - a) / seg;
      for (; next < walked + seg && next <= total - length; next += spacing) chevron(a + dir * (next - walked), dir);
    }
    walked += seg;
  }
  return WithOneSubmesh(std::move(m), "guide_line");
}

void NavmeshPathDraw::Draw() {
  if (!strip_) {
    GameObject* go = gameObject().world().CreateGameObject("GuideLineStrip", &transform());
    if (!material) {
      material = Material::Create("guide_line", Color::Hex("#3CD6FFE6"));
      material->unlit = true;
    }
    AddMesh(*go, nullptr, {material});
    strip_ = go;
  }
  // World-space vertices under an object held at the origin: the vehicle carries the strip's
  // object, so it is put back every frame rather than converting each vertex.
  Transform& t = strip_->transform();
  t.SetPosition(Vector3(0));
  t.SetRotation(math::Identity());
  // The first point is the vehicle: it moves every frame, but chevrons start past it.
  const bool vehicleOnly = points.size() > 2 && drawn_.size() == points.size() &&
                           std::equal(points.begin() + 1, points.end(), drawn_.begin() + 1);
  if (vehicleOnly || points == drawn_) return;
  drawn_ = points;
  auto* filter = strip_->GetComponent<MeshFilter>();
  if (!filter) return;
  Mesh mesh = ChevronMesh(points, spacing, chevronWidth, chevronLength, chevronThickness);
  filter->mesh = mesh.TriangleCount() > 0 ? std::make_shared<const Mesh>(std::move(mesh)) : nullptr;
}
