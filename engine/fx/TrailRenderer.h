#pragma once
// A ribbon behind a moving object (skid marks). While `emitting`, each LateUpdate records the object's
// world position once it has moved `minVertexDistance` from the last point; every point is forgotten
// `time` seconds (scaled) after it was recorded, emitting or not. The renderer draws the points,
// oldest first, narrowing from startWidth at the newest to endWidth at the oldest.
#include <deque>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace dt {

class TrailRenderer : public Component {
 public:
  struct Point {
    Vector3 position;
    float birthTime;  // Time::time() when recorded
  };

  bool emitting = true;
  float time = 5;  // seconds a point lives
  float minVertexDistance = 0.1f;
  float startWidth = 0.3f, endWidth = 0.3f;
  Color color{0.1f, 0.1f, 0.1f, 1};

  const std::deque<Point>& points() const { return points_; }
  void Clear() { points_.clear(); }

  void LateUpdate() override;
  void OnDisable() override { Clear(); }

 private:
  std::deque<Point> points_;
};

}  // namespace dt
