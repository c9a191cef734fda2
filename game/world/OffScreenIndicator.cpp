/*
 * Each LateUpdate refreshes the target, projects its raised aim point into the viewport and shows
 * one of two markers. EdgePoint decides which: true yields an edge position and arrow, false means
 * the point is in view.
 */
#include "game/world/OffScreenIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/fx/Camera.h"
#include "engine/ui/RectTransform.h"

using namespace dt;

namespace {
void Place(GameObject* go, const Vector2& viewport) {
  if (!go) return;
  if (auto* rt = go->GetComponent<RectTransform>()) {
    // Equal anchors with a zero offset pin the element to that viewport fraction of its parent.
    rt->anchorMin = rt->anchorMax = viewport;
    rt->anchoredPosition = Vector2(0);
  }
}

void Show(GameObject* go, bool shown) {
  if (go && go->activeSelf() != shown) go->SetActive(shown);
}
}  // namespace

bool OffScreenIndicator::EdgePoint(const Vector3& viewport, const Vector2& inset, Vector2& at, std::string& arrowText) {
  const bool ahead = viewport.z > 0;
  if (ahead && viewport.x >= 0 && viewport.x <= 1 && viewport.y >= 0 && viewport.y <= 1) return false;
  // Behind the camera the projection comes out mirrored through the middle.
  Vector2 d(viewport.x - 0.5f, viewport.y - 0.5f);
  if (!ahead) d = -d;
  if (glm::length(d) < 1e-5f) d = Vector2(0, -1);  // straight behind: point down, back the way we came
  const float hx = 0.5f - inset.x, hy = 0.5f - inset.y;
  // The nearer border limits the stretch. With insets 0.1 and 0.08, viewport (1.5, 0.5) gives d =
  // (1, 0) and scale 0.4, so the marker lands at (0.9, 0.5). The huge fallback drops an axis with
  // almost no offset.
  const float scale = std::min(std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : 1e9f, std::abs(d.y) > 1e-6f ? hy / std::abs(d.y) : 1e9f);
  at = Vector2(0.5f) + d * scale;
  // Eight arrows, by the angle of the direction (0 = right, counter-clockwise).
  static const char* const kArrows[] = {"\u25B6", "\u2197", "\u25B2", "\u2196", "\u25C0", "\u2199", "\u25BC", "\u2198"};
  const float angle = std::atan2(d.y, d.x);
  // Rounds to the nearest 45 degrees; the mask wraps negative angles, so straight down gives -2,
  // then 6, the down arrow.
  const int sector = int(std::lround(angle / (math::kPi / 4))) & 7;
  arrowText = kArrows[sector];
  return true;
}

void OffScreenIndicator::LateUpdate() {
  if (chooseTarget) target = chooseTarget();
  Camera* camera = Camera::Active();
  if (!target || !target->activeInHierarchy() || !camera) {
    Show(edgeMarker, false);
    Show(onScreenMarker, false);
    return;
  }
  // A zero-height screen would divide by zero, so a portrait ratio stands in.
  const float aspect = Screen::height() > 0 ? float(Screen::width()) / float(Screen::height()) : 9.0f / 16.0f;
  const Vector3 viewport = camera->WorldToViewportPoint(target->transform().position() + targetOffset, aspect);
  Vector2 at;
  std::string text;
  const bool off = EdgePoint(viewport, edgeInset, at, text);
  Show(edgeMarker, off);
  Show(onScreenMarker, !off);
  if (off) {
    Place(edgeMarker, at);
    if (arrow) arrow->text = text;
  } else {
    Place(onScreenMarker, Vector2(viewport.x, viewport.y));
  }
}
