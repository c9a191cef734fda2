#pragma once
// Engine splines for the curves a level holds: its route and each hurdle's, civilians' walks.
#include "engine/spline/Spline.h"
#include "game/content/ContentTypes.h"

namespace dt::content {

inline Spline MakeSpline(const RouteData& route) { return Spline(route.knots, route.closed); }
inline Spline MakeSpline(const HurdleData& hurdle) { return Spline(hurdle.knots, hurdle.closed); }
inline Spline MakeSpline(const CivilianSpawner& walk) { return Spline(walk.knots, walk.closed); }

}  // namespace dt::content
