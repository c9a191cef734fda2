#pragma once
// Something a canvas draws. A graphic is hit by the pointer when raycastTarget is set, it is
// enabled and active, and its rect contains the point, whether or not it is visible (alpha 0 still
// blocks, as an invisible touch area should).
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace dt {
class Canvas;
class RectTransform;

class Graphic : public Component {
 public:
  Color color;  // white
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;  // the nearest canvas above or on this object
};
}  // namespace dt
