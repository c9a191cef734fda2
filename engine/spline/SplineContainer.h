#pragma once
// A route in the scene: a Spline in the object's local space, evaluated in world space through the
// object's transform. The world-space copy is rebuilt only when the knots or the transform change, so
// distances and MaxSpeed are true world units even under a scaled or rotated container.
#include "engine/scene/Component.h"
#include "engine/spline/Spline.h"

namespace dt {

class SplineContainer : public Component {
 public:
  Spline spline;  // local space; change the knots through spline.SetKnots (or SetKnots below)

  void SetKnots(std::vector<Vector3> localKnots, bool closed = false) { spline.SetKnots(std::move(localKnots), closed); }

  // The route in world space, current for this call (valid until the knots or the transform change).
  const Spline& WorldSpline() const;

  float Length() const { return WorldSpline().Length(); }
  Vector3 PositionAtDistance(float d) const { return WorldSpline().PositionAtDistance(d); }
  Vector3 TangentAtDistance(float d) const { return WorldSpline().TangentAtDistance(d); }
  void PoseAtDistance(float d, Vector3& position, Vector3& tangent) const {
    WorldSpline().PoseAtDistance(d, position, tangent);
  }
  Vector3 EvaluatePosition(float t) const { return WorldSpline().EvaluatePosition(t); }
  Vector3 EvaluateTangent(float t) const { return WorldSpline().EvaluateTangent(t); }
  float NearestDistance(const Vector3& worldPoint, float* distanceToCurve = nullptr) const {
    return WorldSpline().NearestDistance(worldPoint, distanceToCurve);
  }

 private:
  mutable Spline world_;
  mutable uint64_t worldRevision_ = ~uint64_t(0);
  mutable Matrix4 worldMatrix_{0};
};

}  // namespace dt
