/*
 * Builds UI objects in layers: a UiRect factory works out anchors, pivot, position and size,
 * NewElement creates the object under its parent and applies that rect, and the Add calls put
 * their component on top. Larger controls are made from the smaller calls, so a button is an image
 * with a label as its child. The child name "Text" is part of the contract, since LabelOf looks
 * the label up by it.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace dt {

UiRect UiRect::At(Vector2 anchorPoint, Vector2 position, Vector2 size) {
  UiRect r;
  r.anchorMin = r.anchorMax = r.pivot = anchorPoint;
  r.position = position;
  r.size = size;
  return r;
}

// With stretched anchors the size is relative to the parent, so it is minus the sum of the
// margins, and the position is half their difference. Fill(20, 0, 10, 0) gives size.x = -30 and
// position.x = 5: in a parent 200 wide the element is 170 wide and centred at 105, so it runs from
// 20 to 190.
UiRect UiRect::Fill(float left, float bottom, float right, float top) {
  UiRect r;
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 1};
  // offsetMin = (left, bottom), offsetMax = (-right, -top) with a centred pivot
  r.size = Vector2(-(left + right), -(bottom + top));
  r.position = Vector2(left - right, bottom - top) * 0.5f;
  return r;
}

// Anchors and pivot all lie on the top edge, and y grows upwards, so fromTop is negated:
// TopBand(100, 20) covers the strip from 20 to 120 units below the parent's top.
UiRect UiRect::TopBand(float height, float fromTop) {
  UiRect r;
  r.anchorMin = {0, 1};
  r.anchorMax = {1, 1};
  r.pivot = {0.5f, 1};
  r.position = {0, -fromTop};
  r.size = {0, height};
  return r;
}

UiRect UiRect::BottomBand(float height, float fromBottom) {
  UiRect r;
  r.anchorMin = {0, 0};
  r.anchorMax = {1, 0};
  r.pivot = {0.5f, 0};
  r.position = {0, fromBottom};
  r.size = {0, height};
  return r;
}

void UiRect::ApplyTo(RectTransform& rt) const {
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
}

UiParent::UiParent(GameObject* go) : transform(go ? &go->transform() : nullptr) {}
UiParent::UiParent(Component* c) : transform(c ? &c->transform() : nullptr) {}

RectTransform* UiBuilder::MakeElement(GameObject* object, const UiRect& rect) {
  auto* rt = object->GetComponent<RectTransform>();
  // An existing RectTransform is reused, so calling this again on the same object only overwrites
  // its layout values.
  if (!rt) rt = object->AddComponent<RectTransform>();
  rect.ApplyTo(*rt);
  return rt;
}

GameObject* UiBuilder::NewElement(UiParent parent, std::string name, const UiRect& rect) {
  GameObject* go = world_.CreateGameObject(std::move(name), parent.transform);
  MakeElement(go, rect);
  return go;
}

Canvas* UiBuilder::AddCanvas(std::string name, int sortingOrder, RenderMode mode, UiParent parent) {
  GameObject* go = NewElement(parent, std::move(name), UiRect::Fill());
  auto* canvas = go->AddComponent<Canvas>();
  canvas->renderMode = mode;
  canvas->sortingOrder = sortingOrder;
  return canvas;
}

Canvas* UiBuilder::AddWorldCanvas(std::string name, Vector2 size, UiParent parent) {
  Canvas* canvas = AddCanvas(std::move(name), 0, RenderMode::WorldSpace, parent);
  // AddCanvas lays the canvas out with Fill, whose margins of zero leave sizeDelta at zero, so the
  // requested size has to be written afterwards.
  canvas->GetComponent<RectTransform>()->sizeDelta = size;
  return canvas;
}

RectTransform* UiBuilder::AddEmpty(UiParent parent, std::string name, const UiRect& rect) {
  return NewElement(parent, std::move(name), rect)->GetComponent<RectTransform>();
}

Image* UiBuilder::AddPanel(UiParent parent, std::string name, Color color, SpritePtr sprite) {
  return AddImage(parent, std::move(name), UiRect::Fill(), std::move(sprite), color);
}

Image* UiBuilder::AddImage(UiParent parent, std::string name, const UiRect& rect, SpritePtr sprite, Color color) {
  auto* image = NewElement(parent, std::move(name), rect)->AddComponent<Image>();
  image->sprite = std::move(sprite);
  image->color = color;
  return image;
}

Image* UiBuilder::AddFillBar(UiParent parent, std::string name, const UiRect& rect, Color color, SpritePtr sprite) {
  Image* image = AddImage(parent, std::move(name), rect, std::move(sprite), color);
  image->type = ImageType::Filled;
  image->fillMethod = FillMethod::Horizontal;
  image->fillOrigin = Image::kOriginLeft;
  image->fillAmount = 0;
  return image;
}

Text* UiBuilder::AddLabel(UiParent parent, std::string name, const UiRect& rect, std::string text, int fontSize,
                          Color color, TextAnchor alignment) {
  auto* label = NewElement(parent, std::move(name), rect)->AddComponent<Text>();
  label->text = std::move(text);
  label->fontSize = fontSize;
  // The best-fit maximum follows the requested size; otherwise it would stay at its default of 40
  // whatever fontSize is.
  label->resizeTextMaxSize = fontSize;
  label->color = color;
  label->alignment = alignment;
  label->raycastTarget = false;
  return label;
}

Button* UiBuilder::AddButton(UiParent parent, std::string name, const UiRect& rect, std::string label,
                             SpritePtr sprite, Color color, int fontSize, Color labelColor) {
  Image* image = AddImage(parent, std::move(name), rect, std::move(sprite), color);
  auto* button = image->gameObject().AddComponent<Button>();
  button->targetGraphic = image;
  AddLabel(image, "Text", UiRect::Fill(), std::move(label), fontSize, labelColor);
  return button;
}

InputField* UiBuilder::AddInputField(UiParent parent, std::string name, const UiRect& rect, std::string placeholder,
                                     int characterLimit, int fontSize) {
  Image* background = AddImage(parent, std::move(name), rect);
  auto* field = background->gameObject().AddComponent<InputField>();
  field->characterLimit = characterLimit;
  constexpr float kPadding = 20;
  Text* hint = AddLabel(background, "Placeholder", UiRect::Fill(kPadding, 0, kPadding, 0), std::move(placeholder),
                        fontSize, Color{0.5f, 0.5f, 0.5f, 1}, TextAnchor::MiddleLeft);
  hint->fontStyle = FontStyle::Italic;
  Text* shown = AddLabel(background, "Text", UiRect::Fill(kPadding, 0, kPadding, 0), "", fontSize,
                         Color{0, 0, 0, 1}, TextAnchor::MiddleLeft);
  // This label shows what the player types, so markup is off and a typed tag appears as written.
  shown->richText = false;
  field->placeholder = hint;
  field->textComponent = shown;
  field->RefreshDisplay();
  return field;
}

Text* UiBuilder::LabelOf(const Button& button) {
  // Relies on the child name given in AddButton: if that child is renamed or has no Text, the
  // result is null.
  Transform* t = button.transform().Find("Text");
  return t ? t->gameObject().GetComponent<Text>() : nullptr;
}
}  // namespace dt
