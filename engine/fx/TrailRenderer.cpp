/*
 * Drops expired trail points, then may record a new one; points join at the back in time order, so
 * only the front needs checking.
 */
#include "engine/fx/TrailRenderer.h"

#include "engine/core/Time.h"
#include "engine/scene/Transform.h"

namespace dt {

void TrailRenderer::LateUpdate() {
  const float now = Time::time();
  while (!points_.empty() && now - points_.front().birthTime >= time) points_.pop_front();
  if (!emitting) return;
  Vector3 here = transform().position();
  if (points_.empty() || glm::length(here - points_.back().position) >= minVertexDistance)
    points_.push_back({here, now});
}

}  // namespace dt
