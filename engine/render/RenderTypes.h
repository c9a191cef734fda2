#pragma once
// Small value types shared by the renderer's parts.
#include "engine/core/Math.h"

namespace dt::gfx {

// A rectangle in pixels; screen convention: origin bottom-left, y up.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.x <= xMax() && p.y >= y && p.y <= yMax(); }
};

// Where in the target framebuffer the game's picture goes (pixels, bottom-left origin).
struct Viewport {
  int x = 0, y = 0, width = 1, height = 1;
  bool operator==(const Viewport&) const = default;
};

// The game is portrait: a window wider than `maxAspect` (width / height) gets a centred column of
// that aspect with bars left and right; narrower (taller) windows are used whole.
Viewport LetterboxViewport(int width, int height, float maxAspect = 9.0f / 16.0f);

}  // namespace dt::gfx
