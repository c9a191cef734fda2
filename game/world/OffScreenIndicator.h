#pragma once
// Points the player at a target the active camera does not see: while the target is off screen (or
// behind the camera) the edge marker stands at the screen edge on the line from the screen's middle
// toward the target, its arrow label showing the way; while it is on screen the on-screen marker, if
// there is one, sits over it and the edge marker hides. No target: both hide.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

class OffScreenIndicator : public dt::Component {
 public:
  dt::Handle<dt::GameObject> target;
  // Asked every frame for the target when set (the scene's current stop); null hides the markers.
  std::function<dt::GameObject*()> chooseTarget;
  dt::Handle<dt::GameObject> edgeMarker;      // a HUD element; its anchors are moved
  dt::Handle<dt::Text> arrow;                 // shows one of eight arrows toward the target
  dt::Handle<dt::GameObject> onScreenMarker;  // optional HUD element over the visible target
  dt::Vector3 targetOffset{0, 2.5f, 0};       // aim above the target's foot point
  dt::Vector2 edgeInset{0.1f, 0.08f};         // viewport fractions kept clear at the sides and ends

  void LateUpdate() override;

  // Where the edge marker goes for a viewport point (x, y from the bottom left, z ahead of the
  // camera), and the arrow toward it; on-screen points give false.
  static bool EdgePoint(const dt::Vector3& viewport, const dt::Vector2& inset, dt::Vector2& at, std::string& arrowText);
};
