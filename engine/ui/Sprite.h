#pragma once
// A picture for images: either RGBA pixels drawn in code or a built-in shape that the renderer
// draws itself. Sprites are shared and never change once made, so widgets hold SpritePtr and the
// game may compare them (is this button showing its "on" sprite?).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace dt {

enum class SpriteShape { None, Rectangle, RoundedRectangle, Circle, Ring, Triangle, Star };

class Sprite {
 public:
  std::string name;
  Vector2 size{0, 0};  // native size in reference units (Image::SetNativeSize)
  SpriteShape shape = SpriteShape::None;
  float shapeParameter = 0;  // corner radius (fraction of the short side) or ring thickness
  int width = 0, height = 0;

  // RGBA8, width * height * 4 bytes, row 0 at the top as in image files; empty for shapes. A
  // picture made with Later is painted here, the first time its pixels are asked for.
  const std::vector<uint8_t>& pixels() const;
  bool hasPixels() const { return !pixels_.empty() || paint_; }
  Color PixelAt(int x, int y) const;  // white outside the picture or without pixels

  // Pixels of the wrong size are refused with a logged error; the sprite then has none and draws
  // as a plain quad in the image's colour.
  static std::shared_ptr<const Sprite> FromPixels(std::string name, int width, int height,
                                                  std::vector<uint8_t> rgba);
  // Pixels from a function of the pixel centre in 0..1 (x right, y up): icons drawn in code. Painted
  // as with Later, when first asked for, so `paint` must hold copies of what it reads.
  static std::shared_ptr<const Sprite> Draw(std::string name, int width, int height,
                                            const std::function<Color(float u, float v)>& paint);
  static std::shared_ptr<const Sprite> FromShape(std::string name, SpriteShape shape, Vector2 size,
                                                 float shapeParameter = 0);
  // A width x height picture whose pixels `paint` makes when they are first needed: a game makes
  // many pictures at start-up and shows a few of them at once. `paint` must give width * height * 4
  // bytes; anything else is refused with a logged error when it runs, and the picture stays clear.
  static std::shared_ptr<const Sprite> Later(std::string name, int width, int height,
                                             std::function<std::vector<uint8_t>()> paint);

 private:
  mutable std::vector<uint8_t> pixels_;
  mutable std::function<std::vector<uint8_t>()> paint_;
};

using SpritePtr = std::shared_ptr<const Sprite>;
}  // namespace dt
