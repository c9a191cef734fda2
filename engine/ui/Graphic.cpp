/*
 * Works out where a picture is drawn and what styled text a label shows. An image's rect is first
 * narrowed to the sprite's aspect and then cut to the filled share, so a fill is measured against
 * the picture and not the whole element. A label builds its runs on demand and keeps them until an
 * input changes; its visible text is joined from those same runs.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace dt {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

void Image::SetNativeSize() {
  if (!sprite) return;
  if (auto* rt = rectTransform()) rt->sizeDelta = sprite->size;
}

Rect Image::DrawRect(const Rect& r) const {
  if (!preserveAspect || !sprite || sprite->size.x <= 0 || sprite->size.y <= 0 || r.width <= 0 || r.height <= 0)
    return r;
  float aspect = sprite->size.x / sprite->size.y;
  Vector2 size{r.width, r.height};
  // With a 200x100 rect and a square sprite, 2 > 1 keeps the height and narrows the width to 100;
  // the spare 100 times a pivot of 0.5 then moves x by 50.
  if (r.width / r.height > aspect) size.x = r.height * aspect;
  else size.y = r.width / aspect;
  Vector2 pivot{0.5f, 0.5f};
  if (auto* rt = rectTransform()) pivot = rt->pivot;
  Vector2 spare = r.size() - size;
  return Rect{r.x + spare.x * pivot.x, r.y + spare.y * pivot.y, size.x, size.y};
}

Rect Image::FilledRect(const Rect& rect) const {
  Rect r = DrawRect(rect);
  if (type != ImageType::Filled) return r;
  float f = fillAmount;
  if (fillMethod == FillMethod::Horizontal) {
    float w = r.width * f;
    return Rect{fillOrigin == kOriginRight ? r.x + r.width - w : r.x, r.y, w, r.height};
  }
  if (fillMethod == FillMethod::Vertical) {
    float h = r.height * f;
    return Rect{r.x, fillOrigin == kOriginTop ? r.y + r.height - h : r.y, r.width, h};
  }
  return r;
}

const std::vector<TextRun>& Text::runs() const {
  // The fields are public and can change without notice, so each call compares a key of everything
  // the runs depend on. A broken tag is therefore reported once per change, not once per call. A
  // later rebuild overwrites the vector behind the returned reference.
  Key key{text, fontSize, fontStyle, richText, color};
  if (cached_ && key == cachedKey_) return runs_;
  RichText::Style style;
  style.color = color;
  style.fontSize = float(fontSize);
  style.bold = fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic;
  style.italic = fontStyle == FontStyle::Italic || fontStyle == FontStyle::BoldAndItalic;
  if (richText) {
    std::string broken;
    runs_ = RichText::Parse(text, style, &broken);
    if (!broken.empty())
      Debug::LogWarning("Label '" + gameObject().name + "': " + broken +
                        " is not a tag labels understand; it is shown as written");
  } else {
    runs_.clear();
    if (!text.empty()) runs_.push_back(TextRun{text, style.color, 1, style.bold, style.italic});
  }
  cachedKey_ = std::move(key);
  cached_ = true;
  return runs_;
}

std::string Text::visibleText() const {
  std::string out;
  for (auto& r : runs()) out += r.text;
  return out;
}
}  // namespace dt
