/*
 * Transforms the knots and fits a new curve in world space, because lengths measured in local
 * space would be wrong under scale.
 */
#include "engine/spline/SplineContainer.h"

#include <cmath>

#include "engine/scene/Transform.h"

namespace dt {

const Spline& SplineContainer::WorldSpline() const {
  Matrix4 m = transform().localToWorldMatrix();
  // worldRevision_ starts at the largest value, so the first call builds the copy.
  if (worldRevision_ != spline.revision() || m != worldMatrix_) {
    std::vector<Vector3> pts;
    pts.reserve(spline.knots.size());
    for (const Vector3& k : spline.knots)  // bad knots were reported by the local SetKnots already
      if (std::isfinite(k.x) && std::isfinite(k.y) && std::isfinite(k.z)) pts.push_back(Vector3(m * Vector4(k, 1)));
    world_.SetKnots(std::move(pts), spline.closed);
    worldRevision_ = spline.revision();
    worldMatrix_ = m;
  }
  return world_;
}

}  // namespace dt
