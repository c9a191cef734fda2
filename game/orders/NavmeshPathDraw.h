#pragma once
// The guide line from the vehicle to its destination. It follows the route the vehicle drives
// (the spline the player's animator rides) from the vehicle's place on it to the point of the route
// nearest the destination, then straight to the destination. Each frame after the updates it
// records that polyline in `points`, for the renderer to draw; a destination behind the vehicle, or
// no route, gives the straight line. Without a destination, or while hidden, there is no line.
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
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

  void LateUpdate() override;
  void OnDisable() override { points.clear(); }

  // Builds the polyline for the current state now (LateUpdate calls it every frame).
  void Rebuild();
};
