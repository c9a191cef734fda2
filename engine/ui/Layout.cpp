#include "engine/ui/Layout.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/Graphic.h"

namespace dt {
Rect UiDrawItem::screenRect() const {
  if (!rootCanvas || rootCanvas->renderMode != RenderMode::ScreenSpaceOverlay) return Rect{};
  float s = rootCanvas->scaleFactor();
  return Rect{canvasRect.x * s, canvasRect.y * s, canvasRect.width * s, canvasRect.height * s};
}
}  // namespace dt

namespace dt::ui {
namespace {
struct Walker {
  std::vector<UiDrawItem>& out;
  Canvas* root;
  const Vector2* hitPoint = nullptr;  // set: keep only the raycast targets under this screen point
  int nextIndex = 0;

  void Walk(GameObject& go, const layout::Node& parentNode, const CanvasGroup::State& parentGroup,
            Canvas* sorting, bool isRoot) {
    if (!go.activeInHierarchy() || go.IsPendingDestroy()) return;
    const RectTransform* rt = go.GetComponent<RectTransform>();
    layout::Node node = parentNode;
    if (isRoot) {
      node = layout::Root(*root, rt);
    } else if (rt) {
      Vector3 s = go.transform().localScale;
      node = layout::Child(parentNode, *rt, Vector2(s.x, s.y));
    }
    if (!isRoot)
      if (Canvas* nested = go.GetComponent<Canvas>()) {
        if (!nested->enabled()) return;
        if (nested->overrideSorting) sorting = nested;
      }
    CanvasGroup::State group = CanvasGroup::Combine(go, parentGroup);
    Rect rect = node.CanvasRect();
    go.ForEachComponent<Graphic>([&](Graphic* g) {
      if (!g->enabled()) return;
      UiDrawItem item;
      item.graphic = g;
      item.gameObject = &go;
      item.canvasRect = rect;
      item.alpha = group.alpha;
      item.blocksRaycasts = group.blocksRaycasts;
      item.rootCanvas = root;
      item.sortingCanvas = sorting;
      item.sortingOrder = sorting->sortingOrder;
      item.drawIndex = nextIndex++;
      // A hit test needs the same walk (layout, groups, nesting) but not the items it cannot hit:
      // filtering here rather than afterwards spares the copies and the sort of the whole screen.
      if (hitPoint && !(g->raycastTarget && item.blocksRaycasts && item.screenRect().Contains(*hitPoint))) return;
      out.push_back(item);
    });
    for (Transform* child : go.transform().children()) Walk(child->gameObject(), node, group, sorting, false);
  }
};

void Collect(const Canvas& rootCanvas, const Vector2* hitPoint, std::vector<UiDrawItem>& out) {
  Canvas* root = const_cast<Canvas*>(&rootCanvas);
  GameObject& go = root->gameObject();
  // Groups above the canvas object still fade and switch it.
  Transform* parent = go.transform().parent();
  CanvasGroup::State above = parent ? CanvasGroup::Evaluate(parent->gameObject()) : CanvasGroup::State{};
  Walker w{out, root, hitPoint};
  w.Walk(go, layout::Node{}, above, root, true);
}

std::vector<UiDrawItem> ScreenSpace(const World& world, const Vector2* hitPoint) {
  std::vector<UiDrawItem> all;
  for (Canvas* c : Canvas::RootCanvases(world)) {
    if (c->renderMode != RenderMode::ScreenSpaceOverlay) continue;
    Collect(*c, hitPoint, all);
  }
  // Stable, so filtering before the sort keeps the order filtering after it would give.
  std::stable_sort(all.begin(), all.end(), [](const UiDrawItem& a, const UiDrawItem& b) {
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    uint64_t ca = a.sortingCanvas->creationOrder(), cb = b.sortingCanvas->creationOrder();
    if (ca != cb) return ca < cb;
    return false;  // same canvas: keep the walk's order (drawIndex restarts per root)
  });
  return all;
}
}  // namespace

std::vector<UiDrawItem> CollectCanvas(const Canvas& rootCanvas) {
  std::vector<UiDrawItem> out;
  Collect(rootCanvas, nullptr, out);
  return out;
}

std::vector<UiDrawItem> ScreenSpaceDrawOrder(const World& world) { return ScreenSpace(world, nullptr); }

std::vector<UiDrawItem> ScreenSpaceHitsAt(const World& world, Vector2 screenPoint) {
  return ScreenSpace(world, &screenPoint);
}
}  // namespace dt::ui
