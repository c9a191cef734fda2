#pragma once
// Where a UI element sits: anchors and pivot relative to the parent's rect, the usual anchor layout.
// With anchorMin == anchorMax the element has a fixed size (sizeDelta) placed at anchoredPosition
// from the anchor point; with anchors apart it stretches with the parent and sizeDelta is added to
// the stretched size. Canvas units have the origin at the bottom-left and y up, like the screen.
// Under a canvas the Transform's localScale scales an element (and its children) about its pivot;
// the Transform's position and rotation do not move UI elements.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace dt {
class Canvas;

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 size() const { return {width, height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Half-open, so two rects that share an edge never both contain a point on it.
  bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
  static Rect MinMax(Vector2 a, Vector2 b);
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0, 0};  // pivot relative to the anchor point (lerp of anchors by pivot)
  Vector2 sizeDelta{100, 100};     // size minus the anchors' span

  // Edges relative to the anchor corners, the other way to state anchoredPosition and sizeDelta.
  Vector2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vector2 offsetMax() const { return anchoredPosition + sizeDelta * (Vector2(1, 1) - pivot); }
  void SetOffsets(Vector2 min, Vector2 max);
  // Fill the parent with these margins (left/bottom, right/top as positive insets).
  void Stretch(Vector2 insetMin = {0, 0}, Vector2 insetMax = {0, 0});

  // The laid-out rect relative to the pivot, before any scale, in canvas units.
  Rect rect() const;
  // The rect in the root canvas's units after the scales of this element and its ancestors.
  Rect CanvasRect() const;
  // In screen pixels for screen-space canvases (origin bottom-left, y up, as Input reports the
  // pointer); empty for world-space canvases, which only the renderer's camera puts on screen.
  Rect ScreenRect() const;
  // The outermost canvas above or on this element; null outside any canvas.
  Canvas* rootCanvas() const;
};

// Layout arithmetic shared by RectTransform and the draw list walk.
namespace layout {
// An element's rect in the layout coordinates of its canvas, and the map from those coordinates to
// canvas units (the scales of the element's ancestors and itself, about their pivots).
struct Node {
  Rect rect;
  Vector2 offset{0, 0};
  Vector2 scale{1, 1};
  Vector2 Apply(Vector2 p) const { return offset + scale * p; }
  Rect CanvasRect() const;
};
// The canvas root: the screen in reference units, or for world space the canvas object's own rect
// around its pivot (rt may be null).
Node Root(const Canvas& canvas, const RectTransform* rt);
Node Child(const Node& parent, const RectTransform& rt, Vector2 localScale);
}  // namespace layout
}  // namespace dt
