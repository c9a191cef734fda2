#pragma once
// The guide line from the vehicle to its destination. It follows the route the vehicle drives
// (the spline the player's animator rides) from the vehicle's place on it to the point of the route
// nearest the destination, then straight to the destination. Each frame after the updates it
// records that polyline in `points` and lays a strip of arrow chevrons on the road along it; a
// destination behind the vehicle, or no route, gives the straight line. Without a destination, or
// while hidden, there is no line.
//
// Route points sit on whole multiples of `spacing` along the route, so the chevrons stay put on the
// road while the vehicle drives over them, and the strip's mesh is rebuilt only when a point changes.
#include <utility>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/fx/Material.h"
#include "engine/fx/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/spline/SplineAnimate.h"

class NavmeshPathDraw : public dt::Component {
 public:
  dt::Handle<dt::GameObject> destination;
  // The animator whose route and distance the line starts from; GameManger::splineAnimate when empty.
  dt::Handle<dt::SplineAnimate> follow;
  float spacing = 2;      // world units between recorded points along the route
  float lift = 0.2f;      // height above the road, so the line is not hidden in it
  std::vector<dt::Vector3> points;

  // The chevrons: one every `spacing` along the line, pointing toward the destination.
  float chevronWidth = 1.5f, chevronLength = 0.9f, chevronThickness = 0.32f;
  dt::MaterialRef material;  // a glowing unlit colour unless the scene gives one

  void LateUpdate() override;
  void OnDisable() override { points.clear(); }

  // Builds the polyline for the current state now (LateUpdate calls it every frame).
  void Rebuild();
  // The chevron strip for a polyline in world space; empty for fewer than two points.
  static dt::Mesh ChevronMesh(const std::vector<dt::Vector3>& line, float spacing, float width, float length,
                              float thickness);
  // The object that carries the strip's mesh (made on first use); held at the world origin.
  dt::GameObject* strip() const { return strip_.Get(); }

 private:
  void Draw();

  // What the last Rebuild found on the route: valid while the route's world-space spline is the same.
  struct RouteCache {
    dt::ObjectId route;
    const dt::Spline* world = nullptr;
    uint64_t revision = 0;
    bool endKnown = false;
    dt::Vector3 to{0};
    float end = 0;                                      // the route's distance nearest `to`
    std::vector<std::pair<float, dt::Vector3>> placed;  // distance along the route, point there
  };
  RouteCache onRoute_;
  dt::Handle<dt::GameObject> strip_;
  std::vector<dt::Vector3> drawn_;  // the points the strip's mesh was built from
};
