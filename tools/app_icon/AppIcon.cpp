#include "AppIcon.h"

#include <algorithm>
#include <cmath>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "game/scene/Icons.h"

namespace app_icon {
namespace {
struct Rgba {
  float r, g, b, a;
};
constexpr Rgba kNight{14 / 255.f, 22 / 255.f, 33 / 255.f, 1};   // the page's theme colour #0E1621
constexpr Rgba kDisc{245 / 255.f, 185 / 255.f, 66 / 255.f, 1};  // the loading bar's amber #F5B942

Rgba Over(Rgba top, Rgba under) {
  float a = top.a + under.a * (1 - top.a);
  if (a <= 0) return {0, 0, 0, 0};
  auto mix = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {mix(top.r, under.r), mix(top.g, under.g), mix(top.b, under.b), a};
}

// Coverage of a shape edge at signed distance `d` (pixels, negative inside): one pixel of smoothing.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Signed distance to a rounded square of half side `h` and corner radius `r`, centred at 0.
float RoundedSquare(float x, float y, float h, float r) {
  float qx = std::fabs(x) - (h - r), qy = std::fabs(y) - (h - r);
  float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
  return outside + std::min(std::max(qx, qy), 0.0f) - r;
}
}  // namespace

const std::vector<Icon>& Icons() {
  static const std::vector<Icon> list = {
      {"icon-192.png", 192, false},
      {"icon-512.png", 512, false},
      {"icon-maskable-192.png", 192, true},
      {"icon-maskable-512.png", 512, true},
      {"apple-touch-icon.png", 180, true},  // that launcher rounds the corners itself, on a full square
  };
  return list;
}

std::vector<uint8_t> Draw(int size, bool maskable) {
  const float s = float(size), c = s / 2;
  // The safe circle of a maskable icon is 80% of the side; the picture keeps well inside it.
  const float disc = maskable ? s * 0.36f : s * 0.42f;
  const int cab = int(std::lround(maskable ? s * 0.52f : s * 0.62f));
  dt::SpritePtr picture = icons::Draw("car_yellow_cab_logo", cab);
  std::vector<uint8_t> out(size_t(size) * size * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      float px = x + 0.5f - c, py = y + 0.5f - c;
      Rgba bg = kNight;
      if (!maskable) bg.a = Cover(RoundedSquare(px, py, c, s * 0.18f));
      Rgba p = bg;
      Rgba d = kDisc;
      d.a = Cover(std::hypot(px, py) - disc);
      p = Over(d, p);
      if (picture && picture->hasPixels()) {
        int ix = x - (size - picture->width) / 2, iy = y - (size - picture->height) / 2;
        if (ix >= 0 && iy >= 0 && ix < picture->width && iy < picture->height) {
          const uint8_t* q = &picture->pixels()[(size_t(iy) * picture->width + ix) * 4];
          p = Over({q[0] / 255.f, q[1] / 255.f, q[2] / 255.f, q[3] / 255.f}, p);
        }
      }
      uint8_t* o = &out[(size_t(y) * size + x) * 4];
      o[0] = uint8_t(std::lround(p.r * 255));
      o[1] = uint8_t(std::lround(p.g * 255));
      o[2] = uint8_t(std::lround(p.b * 255));
      o[3] = uint8_t(std::lround(p.a * 255));
    }
  }
  return out;
}

std::vector<uint8_t> Png(int size, bool maskable) {
  std::vector<uint8_t> pixels = Draw(size, maskable);
  std::vector<uint8_t> png;
  stbi_write_png_to_func(
      [](void* context, void* data, int n) {
        auto* bytes = static_cast<std::vector<uint8_t>*>(context);
        bytes->insert(bytes->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
      },
      &png, size, size, 4, pixels.data(), size * 4);
  return png;
}

}  // namespace app_icon
