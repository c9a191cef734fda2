/*
 * Computes how canvases scale and nest, and how groups combine along the tree. Each Canvas enters
 * a static registry on construction and leaves it on destruction; the registry spans all worlds,
 * so RootCanvases filters it by world and state on every call. Scale and size are derived from the
 * current screen each time, with nothing cached.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace dt {
namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}
uint64_t g_nextCanvas = 0;
}  // namespace

float CanvasScaler::ScaleFactor(Vector2 screen) const {
  float rw = referenceResolution.x > 0 ? referenceResolution.x : 1080.0f;
  float rh = referenceResolution.y > 0 ? referenceResolution.y : 1920.0f;
  // A screen side below one pixel counts as 1, which keeps the logarithms below finite and the
  // divisor in canvasSize above zero.
  float sx = std::max(screen.x, 1.0f) / rw, sy = std::max(screen.y, 1.0f) / rh;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  float m = math::Clamp01(matchWidthOrHeight);
  // Blending logarithms lets doubling and halving cancel out: sx 2 and sy 0.5 at m 0.5 give 1,
  // where a plain average gives 1.25.
  return std::exp2(math::Lerp(std::log2(sx), std::log2(sy), m));
}

Canvas::Canvas() : creationOrder_(++g_nextCanvas) { Registry().push_back(this); }

Canvas::~Canvas() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

float Canvas::scaleFactor() const {
  if (renderMode == RenderMode::WorldSpace) return 1;
  return scaler.ScaleFactor(Vector2(float(Screen::width()), float(Screen::height())));
}

Vector2 Canvas::canvasSize() const {
  float s = scaleFactor();
  return Vector2(float(Screen::width()), float(Screen::height())) / s;
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

Vector3 Canvas::CanvasToWorld(Vector2 p) const { return transform().TransformPoint(Vector3(p, 0)); }

std::vector<Canvas*> Canvas::RootCanvases(const World& world) {
  std::vector<Canvas*> out;
  for (Canvas* c : Registry()) {
    GameObject& go = c->gameObject();
    if (&go.world() != &world || !c->enabled() || c->IsPendingDestroy() || go.IsPendingDestroy() ||
        !go.activeInHierarchy() || !c->isRootCanvas())
      continue;
    out.push_back(c);
  }
  std::sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->creationOrder() < b->creationOrder(); });
  return out;
}

CanvasGroup::State CanvasGroup::Combine(const GameObject& object, const State& parent) {
  State s = parent;
  object.ForEachComponent<CanvasGroup>([&s](const CanvasGroup* g) {
    if (!g->enabled()) return;
    // Discards the parent state and any group handled earlier on this object. Alpha 0.5 under a
    // parent at 0.8 gives 0.4, or 0.5 with this flag.
    if (g->ignoreParentGroups) s = State{};
    s.alpha *= math::Clamp01(g->alpha);
    s.interactable = s.interactable && g->interactable;
    s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
  });
  return s;
}

CanvasGroup::State CanvasGroup::Evaluate(const GameObject& object) {
  std::vector<const GameObject*> chain;
  for (const Transform* t = &object.transform(); t; t = t->parent()) chain.push_back(&t->gameObject());
  State s;
  // Runs from the root down, because a group that ignores its parents must reset what was gathered
  // above it.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) s = Combine(**it, s);
  return s;
}
}  // namespace dt
