#pragma once
// The draw list: every visible graphic of a canvas in the order it is drawn, with its laid-out
// rect. The renderer draws from it and the event system hit-tests from it, so what is hit is what
// is seen on top.
#include <cstdint>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace dt {
class Graphic;
class World;

struct UiDrawItem {
  Graphic* graphic = nullptr;
  GameObject* gameObject = nullptr;
  Rect canvasRect;              // root canvas units
  float alpha = 1;              // product of the CanvasGroups above
  bool blocksRaycasts = true;   // no CanvasGroup above turns raycasts off
  Canvas* rootCanvas = nullptr;
  Canvas* sortingCanvas = nullptr;  // the root, or the nested canvas that overrides sorting
  int sortingOrder = 0;
  int drawIndex = 0;  // depth first: a parent before its children, earlier siblings first

  // In screen pixels for a screen-space canvas; empty for world space.
  Rect screenRect() const;
};

namespace ui {
// One root canvas, depth first. Inactive objects, disabled graphics and disabled nested canvases
// (with their subtrees) are left out.
std::vector<UiDrawItem> CollectCanvas(const Canvas& root);
// Every screen-space root canvas of the world, back to front: ascending sortingOrder, then
// canvas creation order, then draw index.
std::vector<UiDrawItem> ScreenSpaceDrawOrder(const World& world);
// The items of ScreenSpaceDrawOrder that a hit test at the point (screen pixels) finds, in the same
// order: raycast-target graphics whose rect holds the point and that no CanvasGroup hides from rays.
std::vector<UiDrawItem> ScreenSpaceHitsAt(const World& world, Vector2 screenPoint);
}  // namespace ui
}  // namespace dt
