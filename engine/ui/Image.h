#pragma once
// A sprite (or a plain quad in `color` without one), optionally filled in part: the renderer draws
// the share `fillAmount` of the rect along `fillMethod`, starting at `fillOrigin`.
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"

namespace dt {

// A float that always holds a value in 0..1 (NaN reads as 0), so a fill can be assigned freely.
class UnitFloat {
 public:
  UnitFloat(float v = 0) : v_(Clamp(v)) {}
  UnitFloat& operator=(float v) {
    v_ = Clamp(v);
    return *this;
  }
  UnitFloat& operator+=(float d) { return *this = v_ + d; }
  UnitFloat& operator-=(float d) { return *this = v_ - d; }
  operator float() const { return v_; }

 private:
  static float Clamp(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }
  float v_;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  // fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top;
  // Radial360 0 bottom, 1 right, 2 top, 3 left.
  static constexpr int kOriginLeft = 0, kOriginRight = 1, kOriginBottom = 0, kOriginTop = 1;

  SpritePtr sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  UnitFloat fillAmount{1};
  bool fillClockwise = true;  // Radial360
  bool preserveAspect = false;

  // sizeDelta becomes the sprite's native size (nothing without a sprite).
  void SetNativeSize();
  // The part of `rect` the picture covers: all of it, or with preserveAspect the largest rect of
  // the sprite's aspect inside it, placed by the pivot.
  Rect DrawRect(const Rect& rect) const;
  // For a Filled image with a Horizontal or Vertical fill, the visible share of DrawRect; the
  // whole DrawRect otherwise (radial fills are cut by the renderer).
  Rect FilledRect(const Rect& rect) const;
};
}  // namespace dt
