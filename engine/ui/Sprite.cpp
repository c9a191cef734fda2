/*
 * Makes pictures from ready pixels, a deferred painter or a built-in shape, and hands out their
 * RGBA bytes. Draw wraps a per-pixel colour function in a byte painter and gives it to Later,
 * which only stores it; the first call to pixels() runs it and keeps the result. A refused picture
 * still comes back as a sprite with its name, but with zero width and height.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Format.h"
#include "engine/core/Log.h"

namespace dt {
namespace {
// Pictures larger than this are a mistake in the code that draws them, not art.
constexpr int kMaxSide = 4096;

// Adding 0.5 rounds to the nearest byte instead of cutting down: 0.5 becomes 127.5 + 0.5 = 128,
// and 1 becomes 255.5, which is cut to 255.
uint8_t ToByte(float v) { return uint8_t(math::Clamp01(v) * 255.0f + 0.5f); }

bool PixelsFit(const std::string& name, int width, int height, size_t bytes) {
  bool sideOk = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
  if (sideOk && bytes == size_t(width) * size_t(height) * 4) return true;
  Debug::LogError(Format("Sprite '{0}': {1} bytes of pixels do not make a {2} x {3} RGBA picture; drawn plain",
                         name, bytes, width, height));
  return false;
}
}  // namespace

const std::vector<uint8_t>& Sprite::pixels() const {
  if (paint_) {
    auto paint = std::move(paint_);
    // A moved-from std::function is in an unspecified state, so it is cleared by hand. This comes
    // before the call, so a painter that asks this same sprite for its pixels gets the empty
    // buffer instead of starting itself again.
    paint_ = nullptr;
    std::vector<uint8_t> rgba = paint();
    // The size was promised when the sprite was made, and the renderer may already rely on it.
    if (!PixelsFit(name, width, height, rgba.size())) rgba.assign(size_t(width) * size_t(height) * 4, 0);
    pixels_ = std::move(rgba);
  }
  return pixels_;
}

Color Sprite::PixelAt(int x, int y) const {
  const std::vector<uint8_t>& pixels = this->pixels();
  if (pixels.empty() || x < 0 || y < 0 || x >= width || y >= height) return Color{};
  size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
  return Color{pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
}

SpritePtr Sprite::FromPixels(std::string name, int width, int height, std::vector<uint8_t> rgba) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  if (!PixelsFit(s->name, width, height, rgba.size())) return s;
  s->width = width;
  s->height = height;
  s->size = Vector2(float(width), float(height));
  s->pixels_ = std::move(rgba);
  return s;
}

SpritePtr Sprite::Later(std::string name, int width, int height, std::function<std::vector<uint8_t>()> paint) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  bool sideOk = width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide;
  if (!sideOk || !paint) {
    // Zero bytes can never pass this check, so the call is made only for its logged error.
    PixelsFit(s->name, width, height, 0);
    return s;
  }
  s->width = width;
  s->height = height;
  s->size = Vector2(float(width), float(height));
  s->paint_ = std::move(paint);
  return s;
}

SpritePtr Sprite::Draw(std::string name, int width, int height, const std::function<Color(float, float)>& paint) {
  // A missing paint has to be caught here, because the lambda below is never an empty function and
  // Later would accept it.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide || !paint)
    return FromPixels(std::move(name), width, height, {});
  return Later(std::move(name), width, height, [width, height, paint] {
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        // Row 0 is the top row, while v grows upwards.
        Color c = paint((x + 0.5f) / float(width), 1.0f - (y + 0.5f) / float(height));
        size_t i = (size_t(y) * size_t(width) + size_t(x)) * 4;
        rgba[i] = ToByte(c.r);
        rgba[i + 1] = ToByte(c.g);
        rgba[i + 2] = ToByte(c.b);
        rgba[i + 3] = ToByte(c.a);
      }
    return rgba;
  });
}

SpritePtr Sprite::FromShape(std::string name, SpriteShape shape, Vector2 size, float shapeParameter) {
  auto s = std::make_shared<Sprite>();
  s->name = std::move(name);
  s->shape = shape;
  s->size = size;
  s->shapeParameter = shapeParameter;
  return s;
}
}  // namespace dt
