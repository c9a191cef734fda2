/*
 * Turns anchors, pivots and scales into rects. Each query climbs from the element to collect its
 * ancestors, finds the outermost canvas, and then applies Child once per RectTransform on the way
 * back down; nothing is cached, so field changes show in the next query. Rects stay unscaled
 * during the descent, while the scales gather in each node's offset and scale and are applied at
 * the end.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"

namespace dt {

Rect Rect::MinMax(Vector2 a, Vector2 b) {
  Vector2 lo = glm::min(a, b), hi = glm::max(a, b);
  return Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

namespace layout {
Rect Node::CanvasRect() const {
  // A negative size (margins larger than the parent) lays out as nothing rather than inside out.
  Vector2 size = glm::max(rect.size(), Vector2(0, 0));
  // MinMax sorts the mapped corners, since a negative scale swaps them.
  return Rect::MinMax(Apply(rect.min()), Apply(rect.min() + size));
}

Node Root(const Canvas& canvas, const RectTransform* rt) {
  Node n;
  if (canvas.renderMode == RenderMode::ScreenSpaceOverlay) {
    Vector2 size = canvas.canvasSize();
    n.rect = Rect{0, 0, size.x, size.y};
  } else if (rt) {
    // Puts the pivot at the origin: a width of 200 with pivot 0.5 runs from -100 to 100.
    n.rect = Rect{-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y, rt->sizeDelta.x, rt->sizeDelta.y};
  }
  return n;
}

Node Child(const Node& parent, const RectTransform& rt, Vector2 s) {
  Vector2 pmin = parent.rect.min(), psize = parent.rect.size();
  Vector2 amin = pmin + rt.anchorMin * psize, amax = pmin + rt.anchorMax * psize;
  // In a parent 400 wide at x 0, anchors 0 and 1 with a sizeDelta of -20 give a width of 380; with
  // pivot 0.5 the pivot lies at 200 and the left edge at 10.
  Vector2 size = (amax - amin) + rt.sizeDelta;
  Vector2 pivotPos = amin + (amax - amin) * rt.pivot + rt.anchoredPosition;
  Node n;
  n.rect = Rect{pivotPos.x - size.x * rt.pivot.x, pivotPos.y - size.y * rt.pivot.y, size.x, size.y};
  // p -> parent(pivot + s * (p - pivot))
  n.scale = parent.scale * s;
  // Keeps the pivot fixed under the element's own scale: with an unscaled parent, pivot 100 and s
  // 0.5, the offset is 50, and 100 maps to 50 + 0.5 * 100 = 100.
  n.offset = parent.offset + parent.scale * pivotPos * (Vector2(1, 1) - s);
  return n;
}
}  // namespace layout

void RectTransform::SetOffsets(Vector2 min, Vector2 max) {
  sizeDelta = max - min;
  // Inverts offsetMin, so it needs the sizeDelta just set.
  anchoredPosition = min + sizeDelta * pivot;
}

void RectTransform::Stretch(Vector2 insetMin, Vector2 insetMax) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  SetOffsets(insetMin, -insetMax);
}

namespace {
// Lays out `self` by walking from its root canvas down. Objects on the way without a RectTransform
// pass their parent's rect through.
layout::Node LayOut(const RectTransform& self, Canvas** rootOut) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = &self.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
  int rootIndex = -1;
  Canvas* root = nullptr;
  // The chain runs from the element up to the topmost ancestor, so searching from its end finds
  // the outermost canvas first.
  for (int i = int(chain.size()) - 1; i >= 0; --i)
    if (auto* c = chain[i]->GetComponent<Canvas>()) {
      rootIndex = i;
      root = c;
      break;
    }
  if (rootOut) *rootOut = root;
  layout::Node node;  // outside a canvas: an empty parent rect at the origin
  int start = int(chain.size()) - 1;
  if (root) {
    node = layout::Root(*root, chain[rootIndex]->GetComponent<RectTransform>());
    // Root has already placed the canvas object, so its own anchors must not be applied again.
    start = rootIndex - 1;
  }
  for (int i = start; i >= 0; --i)
    if (auto* rt = chain[i]->GetComponent<RectTransform>()) {
      Vector3 s = chain[i]->transform().localScale;
      node = layout::Child(node, *rt, Vector2(s.x, s.y));
    }
  return node;
}
}  // namespace

Rect RectTransform::rect() const {
  Rect r = LayOut(*this, nullptr).rect;
  // Unlike CanvasRect, this keeps a negative size as it is.
  return Rect{-pivot.x * r.width, -pivot.y * r.height, r.width, r.height};
}

Rect RectTransform::CanvasRect() const { return LayOut(*this, nullptr).CanvasRect(); }

Rect RectTransform::ScreenRect() const {
  Canvas* root = nullptr;
  Rect r = LayOut(*this, &root).CanvasRect();
  if (!root || root->renderMode != RenderMode::ScreenSpaceOverlay) return Rect{};
  float s = root->scaleFactor();
  return Rect{r.x * s, r.y * s, r.width * s, r.height * s};
}

Canvas* RectTransform::rootCanvas() const {
  Canvas* root = nullptr;
  // There is no early exit: the last canvas met on the way up is the outermost.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}
}  // namespace dt
