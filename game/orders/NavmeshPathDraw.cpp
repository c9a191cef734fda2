#include "game/orders/NavmeshPathDraw.h"

#include <cmath>

#include "engine/spline/SplineContainer.h"
#include "game/flow/GameManger.h"

using namespace dt;

void NavmeshPathDraw::LateUpdate() { Rebuild(); }

void NavmeshPathDraw::Rebuild() {
  points.clear();
  if (!destination) return;
  SplineAnimate* animator = follow ? follow.Get() : (GameManger::instance ? GameManger::instance->splineAnimate.Get() : nullptr);
  Vector3 lifted(0, lift, 0);
  Vector3 from = animator ? animator->transform().position() : transform().position();
  Vector3 to = destination->transform().position();
  points.push_back(from + lifted);
  SplineContainer* route = animator ? animator->Container() : nullptr;
  if (route && route->Length() > 0 && spacing > 0) {
    float start = animator->distance;
    float end = route->NearestDistance(to);
    // Only forward along the route: the vehicle cannot turn round.
    for (float d = start + spacing; d < end; d += spacing) points.push_back(route->PositionAtDistance(d) + lifted);
    if (end > start) points.push_back(route->PositionAtDistance(end) + lifted);
  }
  points.push_back(to + lifted);
}
