/*
 * Works out whether a control can be used right now and lets a button choose its tint and sprite
 * from that answer, so the disabled look wins even while pressed_ is still set.
 */
#include "engine/ui/Selectable.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace dt {

bool Selectable::IsInteractable() const {
  const GameObject& go = gameObject();
  if (!interactable || !enabled() || IsPendingDestroy() || go.IsPendingDestroy() || !go.activeInHierarchy())
    return false;
  return CanvasGroup::Evaluate(go).interactable;
}

Color Button::CurrentTint() const {
  if (!IsInteractable()) return disabledColor;
  return pressed_ ? pressedColor : normalColor;
}

SpritePtr Button::CurrentSprite() const {
  if (!IsInteractable()) return disabledSprite;
  return pressed_ ? pressedSprite : nullptr;
}
}  // namespace dt
