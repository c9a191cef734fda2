#pragma once
// The root of a UI tree. A screen-space canvas covers the screen and lays its widgets out in
// reference units (portrait 1080 x 1920 by default) that its scaler maps to pixels; a world-space
// canvas lays them out in its own local plane (x right, y up, units of its Transform) and the
// renderer places that plane in 3D. Canvases below another canvas are layout nodes of their parent
// unless they override sorting.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace dt {
class World;
class GameObject;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

// Maps reference units to screen pixels. The default, Expand, keeps the whole reference area on
// screen whatever the aspect: on portrait phones (taller than 9:16) it matches the width exactly and
// gives the extra height to the anchors; on wider screens it matches the height.
struct CanvasScaler {
  Vector2 referenceResolution{1080, 1920};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::Expand;
  float matchWidthOrHeight = 0.5f;  // MatchWidthOrHeight only: 0 width, 1 height, log-blend between
  // Screen pixels per reference unit for a screen of this size (always > 0).
  float ScaleFactor(Vector2 screenPixels) const;
};

class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;          // higher draws on top and is hit first
  bool overrideSorting = false;  // a nested canvas sorts its subtree by its own sortingOrder
  CanvasScaler scaler;

  // Screen pixels per reference unit now (1 for world space, whose units are local units).
  float scaleFactor() const;
  // The area the widgets lay out in, in reference units: the screen for screen space.
  Vector2 canvasSize() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // For world space: a point of the canvas plane in world coordinates.
  Vector3 CanvasToWorld(Vector2 canvasPoint) const;
  // Equal sortingOrder: the canvas made later is on top.
  uint64_t creationOrder() const { return creationOrder_; }

  // Root canvases of this world that are active and enabled, in creation order.
  static std::vector<Canvas*> RootCanvases(const World& world);

 private:
  uint64_t creationOrder_;
};

// Fades and switches a subtree as one: the renderer multiplies alpha down the tree; controls below a
// non-interactable group do not react; graphics below a group that does not block raycasts are
// invisible to the hit test.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  // The combined effect of the enabled groups on this object and its ancestors.
  static State Evaluate(const GameObject& object);
  // Combines the enabled groups on one object with the state of its parent.
  static State Combine(const GameObject& object, const State& parent);
};
}  // namespace dt
