#pragma once
// Base of the controls the pointer operates (buttons, input fields).
#include "engine/scene/Component.h"

namespace dt {

class Selectable : public Component {
 public:
  bool interactable = true;
  // interactable, enabled, active in the hierarchy, not being destroyed, and no CanvasGroup above
  // switched off. A control that is not interactable still blocks the pointer through its graphic.
  bool IsInteractable() const;
};
}  // namespace dt
