#pragma once
// A button: a press that starts and ends on it, while it is interactable and active, invokes onClick
// once (EventSystem). The renderer reads CurrentTint and CurrentSprite for its look.
#include "engine/core/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiEvent.h"

namespace dt {

class Button : public Selectable {
 public:
  UiEvent<> onClick;

  Handle<Graphic> targetGraphic;  // the graphic the look applies to (the builder sets its image)
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  SpritePtr pressedSprite, disabledSprite;  // empty: the image keeps its own sprite

  // Held down by the pointer and the pointer still over it.
  bool isPressed() const { return pressed_; }
  // The tint for the target graphic now: disabled, pressed or normal.
  Color CurrentTint() const;
  // The sprite to draw instead of the image's own, or null.
  SpritePtr CurrentSprite() const;

  // Hiding or disabling a button cancels a press on it, even if it is back by the release.
  void OnDisable() override {
    pressed_ = false;
    ++disables_;
  }

 private:
  friend class EventSystem;
  bool pressed_ = false;
  uint32_t disables_ = 0;
};
}  // namespace dt
