#pragma once
// Makes UI objects in a few lines each, for scene builders, templates and tests. Every element gets
// a RectTransform from a UiRect in reference units; every call returns the main component, whose
// gameObject() is the new object.
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace dt {
class World;

// Anchor points of the parent rect.
namespace anchor {
inline constexpr Vector2 BottomLeft{0, 0}, Bottom{0.5f, 0}, BottomRight{1, 0};
inline constexpr Vector2 Left{0, 0.5f}, Center{0.5f, 0.5f}, Right{1, 0.5f};
inline constexpr Vector2 TopLeft{0, 1}, Top{0.5f, 1}, TopRight{1, 1};
}  // namespace anchor

// A RectTransform's values, written the way a layout is thought of.
struct UiRect {
  Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f};
  Vector2 position{0, 0}, size{100, 100};

  // Fixed size, pinned to one anchor point of the parent; the pivot is that same point, so
  // At(anchor::TopRight, {-20, -20}, {100, 100}) sits 20 units in from the top-right corner.
  static UiRect At(Vector2 anchorPoint, Vector2 position, Vector2 size);
  static UiRect Centered(Vector2 position, Vector2 size) { return At(anchor::Center, position, size); }
  // Stretches with the parent, inset by these margins.
  static UiRect Fill(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // Stretches across the parent's width at a fixed height, pinned to its top or bottom edge.
  static UiRect TopBand(float height, float fromTop = 0);
  static UiRect BottomBand(float height, float fromBottom = 0);
  void ApplyTo(RectTransform& rt) const;
};

// Where a new element goes: a transform, an object or a component's object (null: scene root).
struct UiParent {
  Transform* transform = nullptr;
  UiParent(std::nullptr_t) {}
  UiParent(Transform* t) : transform(t) {}
  UiParent(GameObject* go);
  UiParent(Component* c);
};

class UiBuilder {
 public:
  explicit UiBuilder(World& world) : world_(world) {}

  Canvas* AddCanvas(std::string name, int sortingOrder = 0, RenderMode mode = RenderMode::ScreenSpaceOverlay,
                    UiParent parent = nullptr);
  // A world-space canvas of this size in its own units, e.g. a bubble above a road side.
  Canvas* AddWorldCanvas(std::string name, Vector2 size, UiParent parent = nullptr);
  // Gives an existing object (a template's root) its RectTransform.
  RectTransform* MakeElement(GameObject* object, const UiRect& rect);
  // An empty layout node (a container to show and hide as one).
  RectTransform* AddEmpty(UiParent parent, std::string name, const UiRect& rect = UiRect::Fill());
  // A full-size image over its parent: a panel or a dimmer.
  Image* AddPanel(UiParent parent, std::string name, Color color = Color{}, SpritePtr sprite = nullptr);
  Image* AddImage(UiParent parent, std::string name, const UiRect& rect, SpritePtr sprite = nullptr,
                  Color color = Color{});
  // A horizontally filled image (a bar); fill starts at 0.
  Image* AddFillBar(UiParent parent, std::string name, const UiRect& rect, Color color = Color{},
                    SpritePtr sprite = nullptr);
  // Labels do not catch the pointer (raycastTarget off): a caption never steals a button's tap.
  Text* AddLabel(UiParent parent, std::string name, const UiRect& rect, std::string text, int fontSize = 40,
                 Color color = Color{}, TextAnchor alignment = TextAnchor::MiddleCenter);
  // An image with a Button, and a child label "Text" filling it (LabelOf finds it).
  Button* AddButton(UiParent parent, std::string name, const UiRect& rect, std::string label,
                    SpritePtr sprite = nullptr, Color color = Color{}, int fontSize = 40,
                    Color labelColor = Color{0, 0, 0, 1});
  // A background image with the field, a child "Placeholder" label and a child "Text" label.
  InputField* AddInputField(UiParent parent, std::string name, const UiRect& rect, std::string placeholder,
                            int characterLimit = 0, int fontSize = 40);

  static Text* LabelOf(const Button& button);

 private:
  GameObject* NewElement(UiParent parent, std::string name, const UiRect& rect);
  World& world_;
};
}  // namespace dt
