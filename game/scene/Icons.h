#pragma once
// The game's pictures drawn in code: flat-colour anti-aliased icons picked by name (customer
// portraits, job pictures, menu buttons, faces and emoji, vehicle silhouettes).
#include <string_view>

#include "engine/ui/Sprite.h"

namespace icons {
// True when Draw knows how to paint `name`; other names keep the caller's plain shape.
bool Knows(std::string_view name);
// A size x size RGBA picture of `name` on a transparent background, the same for the same name on
// every run; nullptr for names Knows refuses. The pixels are painted when first asked for, which
// costs a few milliseconds: callers cache the result.
dt::SpritePtr Draw(std::string_view name, int size = 128);
}  // namespace icons
